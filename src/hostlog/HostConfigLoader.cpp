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
    bool* const flags[] = {&config.Freqformat1_Checked, &config.Freqformat2_Checked,
                           &config.Freqformat3_Checked, &config.Freqformat4_Checked,
                           &config.Freqformat5_Checked};
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("Freqformat%1_Checked").arg(i + 1);
        if (key.valueExists(name))
            *flags[i] = ParseBooleanText(key.readString(name));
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
        config.InstallPath = key.readString(QStringLiteral("InstallPath"));
    // Plain concatenation: InstallPath ends in a separator, and without it the names are bare.
    config.LogName = ReadIniText(config.InstallPath + QStringLiteral("Morvex_Log3.ini"),
                                 QStringLiteral("EditNewQso"), QStringLiteral("LogName"));
    startup.caption = config.LogName;
    database.OpenLogDatabase(config.InstallPath);
    config.adoptLogSettings(database.ReadLogSettings(config.LogName).trimmed());
}

} // namespace qslsync
