#include "TestProfile.h"

#include "core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace qslsync {

TestProfile::TestProfile(int qsosPerLog, const QString& trustedQslPath) {
    Q_ASSERT(dir_.isValid());
    DemoProfileOptions options;
    options.root = dir_.path();
    options.configHome = dir_.path() + QStringLiteral("/config");
    options.qsosPerLog = qsosPerLog;
    options.trustedQslPath = trustedQslPath;
    profile_ = BuildDemoProfile(options);

    seams_.replace(EnvironmentVariable("XDG_CONFIG_HOME"), QFile::encodeName(options.configHome));
    seams_.replace(EnvironmentVariable("TQSLDIR"),
                   QFile::encodeName(dir_.path() + QStringLiteral("/tqsl")));
    seams_.replace(EnvironmentVariable("XDG_DATA_HOME"),
                   QFile::encodeName(dir_.path() + QStringLiteral("/data")));
    journal_ = std::make_unique<Journal>(Journal::defaultFile());
    seams_.replace(Journal::setCurrent, journal_.get());
    QDir().mkpath(programFolder());
    QFile::copy(BinaryFolder() + QStringLiteral("/Submode.txt"),
                programFolder() + QStringLiteral("Submode.txt"));
    seams_.replace(SetProgramFolder, programFolder());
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

QVariant TestProfile::registryValue(const QString& key) const {
    return QSettings(profile_.registryFile, QSettings::IniFormat).value(key);
}

void TestProfile::setRegistryValue(const QString& key, const QVariant& value) {
    QSettings registry(profile_.registryFile, QSettings::IniFormat);
    if (value.isNull())
        registry.remove(key);
    else
        registry.setValue(key, value);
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

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

} // namespace qslsync
