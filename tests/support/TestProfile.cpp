#include "TestProfile.h"

#include "core/AppPaths.h"

#include <QDir>
#include <QFile>

namespace qslsync {

TestProfile::TestProfile(int qsosPerLog, const QString& trustedQslPath) {
    Q_ASSERT(dir_.isValid());
    DemoProfileOptions options;
    options.root = dir_.path();
    options.configHome = dir_.path() + QStringLiteral("/config");
    options.qsosPerLog = qsosPerLog;
    options.trustedQslPath = trustedQslPath;
    profile_ = BuildDemoProfile(options);

    qputenv("XDG_CONFIG_HOME", QFile::encodeName(options.configHome));
    qputenv("TQSLDIR", QFile::encodeName(dir_.path() + QStringLiteral("/tqsl")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path() + QStringLiteral("/data")));
    journal_ = std::make_unique<Journal>(Journal::defaultFile());
    Journal::setCurrent(journal_.get());
    QDir().mkpath(programFolder());
    QFile::copy(BinaryFolder() + QStringLiteral("/Submode.txt"),
                programFolder() + QStringLiteral("Submode.txt"));
    SetProgramFolder(programFolder());
}

TestProfile::~TestProfile() {
    Journal::setCurrent(nullptr);
    journal_.reset();
    SetProgramFolder(QString());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("TQSLDIR");
    qunsetenv("XDG_DATA_HOME");
}

HostConfig TestProfile::hostConfig() const {
    HostConfig config;
    config.installPath = profile_.installPath;
    config.logName = QStringLiteral("Main");
    config.log.qsoTable = QStringLiteral("Log_Main");
    config.log.logSet = QStringLiteral("Home");
    config.log.eqslUser = QStringLiteral("N0CALL");
    config.log.eqslPassword = QStringLiteral("demo-eqsl-pass");
    config.log.lotwUser = QStringLiteral("n0call");
    config.log.lotwPassword = QStringLiteral("demo-lotw-pass");
    return config;
}

QString TestProfile::programFolder() const {
    return dir_.path() + QStringLiteral("/program/");
}

QString BinaryFolder() {
    return qEnvironmentVariable("QSLSYNC_BIN_DIR");
}

QString TestDataFile(const QString& name) {
    return QStringLiteral(QSLSYNC_TEST_DATA_DIR "/") + name;
}

} // namespace qslsync
