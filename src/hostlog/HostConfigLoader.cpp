#include "HostConfigLoader.h"

#include "DayNumber.h"
#include "HostSettings.h"
#include "IniFile.h"
#include "LogDatabase.h"
#include "core/Decimal.h"
#include "core/Error.h"
#include "core/TextFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>
#endif

namespace qslsync {

namespace {

constexpr int csidlAppData = 26;

// Registry values of the QSO entry window: the TrustedQSL path and the frequency formats.
void loadEntryWindowValues(HostConfig& config, HostStartup& startup) {
    HostSettings key(QStringLiteral("Software\\Morvex_Log3\\TfmEditNewQso"));
    if (!key.isOpen())
        return;
    if (key.valueExists(QStringLiteral("TrustedQSLPatch")))
        startup.trustedQslPath = key.readString(QStringLiteral("TrustedQSLPatch"));
    bool* const flags[] = {&config.Freqformat1_Checked, &config.Freqformat2_Checked,
                           &config.Freqformat3_Checked, &config.Freqformat4_Checked,
                           &config.Freqformat5_Checked};
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("Freqformat%1_Checked").arg(i + 1);
        if (key.valueExists(name))
            *flags[i] = ParseBooleanText(key.readString(name));
    }
}

// The dates from which the last LoTW and eQSL downloads asked for confirmations.
void loadDownloadDates(HostStartup& startup) {
    HostSettings key(QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW"));
    if (!key.isOpen())
        return;
    const auto readDate = [&](const QString& name, std::optional<QDate>& date) {
        if (!key.valueExists(name))
            return;
        const QString text = key.readString(name);
        const QDate value = DateFromDayNumber(ParseDayNumber(text));
        if (!value.isValid())
            throw Error(QStringLiteral("'%1' is not a valid date.").arg(text));
        date = value;
    };
    readDate(QStringLiteral("LotWDate_Date"), startup.lotwDate);
    readDate(QStringLiteral("eQSLDate_Date"), startup.eqslDate);
}

// The install path, the current log and its settings. Without the host's key they stay as
// they are.
void loadCurrentLog(HostConfig& config, LogDatabase& database, HostStartup& startup) {
    HostSettings key(QStringLiteral("Software\\Morvex_Log3"));
    if (!key.isOpen())
        return;
    if (key.valueExists(QStringLiteral("InstallPath")))
        config.InstallPath = key.readString(QStringLiteral("InstallPath"));
    // Plain concatenation: InstallPath ends in a separator, and without it the names are bare.
    config.LogName = ReadIniText(config.InstallPath + QStringLiteral("Morvex_Log3.ini"),
                                 QStringLiteral("EditNewQso"), QStringLiteral("LogName"));
    startup.caption = config.LogName;
    database.OpenLogDatabase(config.InstallPath);
    config.adoptLogSettings(database.ReadLogSettings(config.LogName).trimmed());
}

} // namespace

HostStartup LoadHostConfiguration(HostConfig& config, LogDatabase& database) {
    HostStartup startup;
    try {
        loadEntryWindowValues(config, startup);
        loadDownloadDates(startup);
        startup.stationLocations = ReadStationLocations(StationDataFile());
        loadCurrentLog(config, database, startup);
    } catch (const Error& error) {
        startup.error = error.message();
    }
    return startup;
}

bool ParseBooleanText(const QString& text) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> number = ParseDecimal(text);
    if (!number)
        throw Error(QStringLiteral("'%1' is not a valid boolean value.").arg(text));
    return *number != 0;
}

QString GetSpecialFolder(int csidl) {
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, TRUE))
        return QString();
    return QString::fromWCharArray(buffer);
#else
    if (csidl != csidlAppData)
        return QString();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return QDir::cleanPath(folder);
#endif
}

QString StationDataFile() {
    const QString tqslDir = qEnvironmentVariable("TQSLDIR");
    if (!tqslDir.isEmpty())
        return QDir(tqslDir).filePath(QStringLiteral("station_data"));
#ifdef Q_OS_WIN
    return GetSpecialFolder(csidlAppData) + QStringLiteral("/TrustedQSL/station_data");
#else
    return QDir::home().filePath(QStringLiteral(".tqsl/station_data"));
#endif
}

QStringList ReadStationLocations(const QString& path) {
    QStringList locations;
    if (!QFileInfo::exists(path))
        return locations;
    static const QRegularExpression station(QStringLiteral("(StationData name=\")(.*?)(\">)"));
    for (const QString& rawLine : ReadTextLines(path)) {
        const QString line = rawLine.trimmed();
        if (!line.contains(QLatin1String("StationData")))
            continue;
        const QRegularExpressionMatch match = station.match(line);
        if (match.hasMatch())
            locations.append(match.captured(2));
    }
    return locations;
}

} // namespace qslsync
