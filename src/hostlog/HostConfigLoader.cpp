/*
 * Fills the configuration and start-up values from the host logger's registry keys, its ini file
 * and its database. Each loader returns quietly when its key cannot be opened, and leaves
 * untouched any value missing from the key. LoadCurrentLog sets the install path from which the
 * ini file and the database are found, so the log name and settings depend on it.
 */
#include "HostConfigLoader.h"

#include "BooleanText.h"
#include "DayNumber.h"
#include "HostSettings.h"
#include "IniFile.h"
#include "LogDatabase.h"
#include "core/Error.h"

namespace qslsync {

void LoadEntryWindowValues(HostConfig& config, HostStartup& startup) {
    HostSettings key(QStringLiteral("Software\\Morvex_Log3\\TfmEditNewQso"));
    if (!key.isOpen())
        return;
    if (key.valueExists(QStringLiteral("TrustedQSLPatch")))
        startup.trustedQslPath = key.readString(QStringLiteral("TrustedQSLPatch"));
    // Value names are numbered from 1: index 0 reads Freqformat1_Checked. A malformed value throws
    // Error.
    for (std::size_t i = 0; i < config.frequencyFlags.size(); ++i) {
        const QString name = QStringLiteral("Freqformat%1_Checked").arg(i + 1);
        if (key.valueExists(name))
            config.frequencyFlags[i] = ParseBooleanText(key.readString(name));
    }
}

void LoadDownloadDates(HostStartup& startup) {
    HostSettings key(QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW"));
    if (!key.isOpen())
        return;
    const auto readDate = [&](const QString& name, std::optional<QDate>& date) {
        if (!key.valueExists(name))
            return;
        const QString text = key.readString(name);
        // Anything that is not a number, or falls outside the years 1 to 9999, throws; the
        // fraction is dropped, so "45678.5" gives 21 January 2025.
        const QDate value = DateFromDayNumber(ParseDayNumber(text));
        if (!value.isValid())
            throw Error(QStringLiteral("'%1' is not a valid date.").arg(text));
        date = value;
    };
    readDate(QStringLiteral("LotWDate_Date"), startup.lotwDate);
    readDate(QStringLiteral("eQSLDate_Date"), startup.eqslDate);
}

void LoadCurrentLog(HostConfig& config, LogDatabase& database, HostStartup& startup) {
    HostSettings key(QStringLiteral("Software\\Morvex_Log3"));
    if (!key.isOpen())
        return;
    if (key.valueExists(QStringLiteral("InstallPath")))
        config.installPath = key.readString(QStringLiteral("InstallPath"));
    // Plain concatenation: InstallPath ends in a separator, and without it the names are bare.
    config.logName = ReadIniText(config.installPath + QStringLiteral("Morvex_Log3.ini"),
                                 QStringLiteral("EditNewQso"), QStringLiteral("LogName"));
    startup.caption = config.logName;
    database.openHostDatabase(config.installPath);
    // Surrounding spaces are removed from every setting before it is stored.
    config.log = database.logSettings(config.logName).trimmed();
}

} // namespace qslsync
