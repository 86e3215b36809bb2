/*
 * Builds a demo profile inside a temporary folder and, through seams_, points environment
 * variables, the current journal and the program folder at it for as long as the object lives.
 * Members are destroyed in reverse order, so seams_ puts everything back before journal_ and the
 * folder go. The free helpers find built binaries and test data and write files.
 */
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

    // The environment variables are replaced before the journal is made, so the journal's default
    // file resolves inside this profile.
    seams_.replace(EnvironmentVariable("XDG_CONFIG_HOME"), QFile::encodeName(options.configHome));
    seams_.replace(EnvironmentVariable("TQSLDIR"),
                   QFile::encodeName(dir_.path() + QStringLiteral("/tqsl")));
    seams_.replace(EnvironmentVariable("XDG_DATA_HOME"),
                   QFile::encodeName(dir_.path() + QStringLiteral("/data")));
#ifdef Q_OS_WIN
    // Windows has no XDG_DATA_HOME; the journal lies in the profile's folder all the same.
    journal_ = std::make_unique<Journal>(dir_.path() + QStringLiteral("/data/journal.sqlite"));
#else
    journal_ = std::make_unique<Journal>(Journal::defaultFile());
#endif
    // The previous journal is restored by seams_, which is destroyed before journal_, so the
    // current journal never points at a freed object.
    seams_.replace(Journal::setCurrent, journal_.get());
    QDir().mkpath(programFolder());
    QFile::copy(BinaryFolder() + QStringLiteral("/Submode.txt"),
                programFolder() + QStringLiteral("Submode.txt"));
    // The program folder is made and given Submode.txt before the seam points the program at it.
    seams_.replace(SetProgramFolder, programFolder());
}

// On Windows the profile's settings are the user's registry key, which the next test must find
// empty. (The Windows tests run one at a time.)
TestProfile::~TestProfile() {
#ifdef Q_OS_WIN
    QSettings(profile_.registryFile, RegistryFormat()).remove(QStringLiteral("Morvex_Log3"));
#endif
}

// Fixed values; only installPath comes from the built profile.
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
    return QSettings(profile_.registryFile, RegistryFormat()).value(key);
}

void TestProfile::setRegistryValue(const QString& key, const QVariant& value) {
    QSettings registry(profile_.registryFile, RegistryFormat());
    // A null value removes the key instead of storing an empty one.
    if (value.isNull())
        registry.remove(key);
    else
        registry.setValue(key, value);
}

QString TestProfile::programFolder() const {
    // The path ends in a slash, so file names are appended directly, as with Submode.txt above.
    return dir_.path() + QStringLiteral("/program/");
}

QString BinaryFolder() {
    // Empty when QSLSYNC_BIN_DIR is unset, which turns the paths built from it into paths at the
    // file-system root.
    return qEnvironmentVariable("QSLSYNC_BIN_DIR");
}

QString BuiltProgram(const QString& name) {
#ifdef Q_OS_WIN
    return BinaryFolder() + QLatin1Char('/') + name + QStringLiteral(".exe");
#else
    return BinaryFolder() + QLatin1Char('/') + name;
#endif
}

QString TestDataFile(const QString& name) {
    // QSLSYNC_TEST_DATA_DIR is a string literal, joined to "/" at compile time.
    return QStringLiteral(QSLSYNC_TEST_DATA_DIR "/") + name;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The file is not opened if its folder cannot be made, and a short write also counts as
    // failure.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

} // namespace qslsync
