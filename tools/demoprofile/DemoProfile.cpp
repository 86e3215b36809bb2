/*
 * Writes a complete demo profile of the host logger under a root folder: install folders, a SQLite
 * database in the logger's table layout, an ini file, registry values and a TrustedQSL station
 * file. BuildDemoProfile writes them in that order and returns the paths it used. writeDatabase
 * creates the Aconfig table of logs and, through fillLog, one QSO table per log, filled from
 * QsoGenerator's seeded random numbers so that a seed repeats its QSOs. Any failure throws an
 * Error naming what was being written.
 */
#include "DemoProfile.h"

#include "core/Error.h"
#include "hostlog/DayNumber.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <array>
#include <random>

namespace qslsync {

namespace {

// One log of the profile: its shown name, its QSO table and its log set. Main and Portable share
// the set Home.
struct DemoLog {
    const char* name;
    const char* table;
    const char* logSet;
};

constexpr std::array<DemoLog, 3> demoLogs{{
    {"Main", "Log_Main", "Home"},
    {"Portable", "Log_Portable", "Home"},
    {"Contest", "Log_Contest", "Contest"},
}};

struct DemoBand {
    double digiBand;
    // fillLog adds 0 to 19 kHz to this value.
    int kHzLow; // a frequency inside the band, in kHz
};

// fillLog picks one of these uniformly for each QSO; digiBand goes to the DigiBand column.
constexpr std::array<DemoBand, 12> demoBands{{
    {1.8, 1830},
    {3.5, 3573},
    {7, 7074},
    {10, 10136},
    {14, 14074},
    {18, 18100},
    {21, 21074},
    {24, 24915},
    {28, 28074},
    {50, 50313},
    {144, 144174},
    {432, 432065},
}};

constexpr std::array<const char*, 6> demoModes{{"CW", "SSB", "FT8", "FT4", "BPSK31", "RTTY"}};
constexpr std::array<const char*, 12> prefixes{
    {"K", "W", "N", "DL", "G", "F", "I", "JA", "VK", "EA", "OK", "SP"}};

// Every writer reports through here, naming the path or SQL statement and the detail.
void fail(const QString& what, const QString& detail) {
    throw Error(QStringLiteral("Cannot write the demo profile: %1: %2").arg(what, detail));
}

void makeFolder(const QString& path) {
    if (!QDir().mkpath(path))
        fail(path, QStringLiteral("the folder cannot be created"));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure, just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail(path, file.errorString());
}

void exec(QSqlQuery& query, const QString& statement) {
    if (!query.exec(statement))
        fail(statement, query.lastError().text());
}

QString qsoTableSchema(const QString& table) {
    // Access habits: text without regard to case, Yes/No as 0 or -1, dates as text.
    return QStringLiteral(
               "CREATE TABLE [%1] (ID INTEGER PRIMARY KEY, Callsign TEXT COLLATE NOCASE, "
               "QSODate TEXT, QSOTime TEXT COLLATE NOCASE, DigiBand REAL, QSOBand TEXT COLLATE "
               "NOCASE, QSOMode TEXT COLLATE NOCASE, SAT_NAME TEXT COLLATE NOCASE, "
               "LOTWSent INTEGER NOT NULL DEFAULT 0, LoTWRec INTEGER NOT NULL DEFAULT 0, "
               "QSLReceQSLcc INTEGER NOT NULL DEFAULT 0, LoTWRecDate TEXT, "
               "Grid TEXT COLLATE NOCASE, State TEXT COLLATE NOCASE, IOTA TEXT COLLATE NOCASE, "
               "State1 TEXT COLLATE NOCASE, State2 TEXT COLLATE NOCASE, State3 TEXT COLLATE "
               "NOCASE, State4 TEXT COLLATE NOCASE)")
        .arg(table);
}

// The host logger's first frequency format: MHz, kHz and tens of Hz joined by full stops.
QString qsoBandText(int kHz, int tensOfHz) {
    // Example: kHz 14074 and tensOfHz 5 give "14.074.05"; the kHz part is padded to three digits,
    // so 1830 gives "1.830.xx".
    return QStringLiteral("%1.%2.%3")
        .arg(kHz / 1000)
        .arg(kHz % 1000, 3, 10, QLatin1Char('0'))
        .arg(tensOfHz, 2, 10, QLatin1Char('0'));
}

class QsoGenerator {
public:
    explicit QsoGenerator(unsigned seed) : random_(seed) {}

    // Returns 0 to count-1 inclusive, so count must be at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    QString callsign() {
        // Shape is prefix, one digit, one to three letters, and "/P" with odds 1 in 40, e.g.
        // "DL3AB".
        QString call = QString::fromLatin1(prefixes[pick(prefixes.size())]);
        call += QString::number(pick(10));
        const int letters = 1 + pick(3);
        for (int i = 0; i < letters; ++i)
            call += QChar(u'A' + pick(26));
        if (pick(40) == 0)
            call += QStringLiteral("/P");
        return call;
    }

private:
    std::mt19937 random_;
};

// Creates the table, then inserts count rows through one prepared statement that is bound anew for
// each row.
void fillLog(QSqlDatabase& db, const QString& table, int count, QsoGenerator& gen) {
    QSqlQuery query(db);
    exec(query, qsoTableSchema(table));
    if (!query.prepare(QStringLiteral("INSERT INTO [%1] (Callsign, QSODate, QSOTime, DigiBand, "
                                      "QSOBand, QSOMode, SAT_NAME, "
                                      "LOTWSent, LoTWRec, QSLReceQSLcc, LoTWRecDate, Grid, State) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(table)))
        fail(table, query.lastError().text());
    const QDate firstDay(2024, 1, 1);
    QString previousCall;
    for (int i = 0; i < count; ++i) {
        // Spreads the QSOs over the first 700 days: with count 100, i = 50 lands 350 days after 1
        // January 2024.
        const QDate day = firstDay.addDays(i * 700 / std::max(count, 1));
        const DemoBand& band = demoBands[gen.pick(demoBands.size())];
        QString call = gen.callsign();
        QString mode = QString::fromLatin1(demoModes[gen.pick(demoModes.size())]);
        QString satellite;
        double digiBand = band.digiBand;
        int kHz = band.kHzLow + gen.pick(20);
        // Every fiftieth QSO is worked again a little later on the same band and mode.
        const bool duplicate = i % 50 == 49 && !previousCall.isEmpty();
        if (duplicate)
            call = previousCall;
        // i = 13, 110, 207 and so on become satellite QSOs; band, frequency and mode are
        // overridden, giving "145.960.xx".
        if (i % 97 == 13) {
            satellite = QStringLiteral("AO-91");
            digiBand = 144;
            kHz = 145960;
            mode = QStringLiteral("FM");
        }
        // The first two thirds are sent: with count 90, i below 60. About one in three sent QSOs
        // is confirmed.
        const bool sent = i < count * 2 / 3;
        const bool confirmed = sent && gen.pick(3) == 0;
        // Seven minutes apart, wrapping each day: i = 300 gives 2100 % 1440 = 660, or 11:00.
        const int minutes = (i * 7) % (24 * 60);
        // Bind order must follow the placeholders of the prepared INSERT.
        query.addBindValue(call);
        query.addBindValue(day.toString(Qt::ISODate));
        query.addBindValue(QStringLiteral("%1:%2:%3")
                               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                               .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                               .arg(gen.pick(60), 2, 10, QLatin1Char('0')));
        query.addBindValue(digiBand);
        query.addBindValue(qsoBandText(kHz, gen.pick(100)));
        query.addBindValue(mode);
        query.addBindValue(satellite);
        // Yes/No columns take -1 for yes and 0 for no.
        query.addBindValue(sent ? -1 : 0);
        query.addBindValue(confirmed ? -1 : 0);
        query.addBindValue(confirmed && gen.pick(2) == 0 ? -1 : 0);
        // Received three days after the QSO at noon; otherwise a null of string type, not an empty
        // text.
        query.addBindValue(
            confirmed ? QVariant(day.addDays(3).toString(Qt::ISODate) + QStringLiteral(" 12:00:00"))
                      : QVariant(QMetaType(QMetaType::QString)));
        query.addBindValue(QString());
        query.addBindValue(QString());
        if (!query.exec())
            fail(table, query.lastError().text());
        // Clearing after a duplicate keeps that duplicate from becoming the next source.
        previousCall = duplicate ? QString() : call;
    }
}

void writeDatabase(const QString& path, int qsosPerLog, unsigned seed) {
    // Starts from an empty file, because the CREATE TABLE statements fail on tables that already
    // exist.
    QFile::remove(path);
    // A unique connection name keeps this connection apart from any other open in the process.
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            fail(path, db.lastError().text());
        QSqlQuery query(db);
        // In this journal mode the journal is deleted after each transaction, so only the database
        // file remains.
        exec(query, QStringLiteral("PRAGMA journal_mode=DELETE"));
        // All tables and rows go in one transaction, committed only after every log is written.
        db.transaction();
        exec(query, QStringLiteral(
                        "CREATE TABLE Aconfig (ID INTEGER PRIMARY KEY, LogName TEXT COLLATE "
                        "NOCASE, LogFileName TEXT COLLATE NOCASE, LogSet TEXT COLLATE NOCASE, "
                        "EQSLUserName TEXT COLLATE NOCASE, EQSLPassword TEXT COLLATE NOCASE, "
                        "ELotWUserName TEXT COLLATE NOCASE, ELotWPassword TEXT COLLATE NOCASE)"));
        // One generator serves all logs in demoLogs order, so each log gets different QSOs.
        QsoGenerator gen(seed);
        for (const DemoLog& log : demoLogs) {
            query.prepare(QStringLiteral(
                "INSERT INTO Aconfig (LogName, LogFileName, LogSet, EQSLUserName, EQSLPassword, "
                "ELotWUserName, ELotWPassword) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            query.addBindValue(QString::fromLatin1(log.name));
            query.addBindValue(QString::fromLatin1(log.table));
            query.addBindValue(QString::fromLatin1(log.logSet));
            query.addBindValue(QStringLiteral("N0CALL"));
            query.addBindValue(QStringLiteral("demo-eqsl-pass"));
            query.addBindValue(QStringLiteral("n0call"));
            query.addBindValue(QStringLiteral("demo-lotw-pass"));
            if (!query.exec())
                fail(path, query.lastError().text());
            // The QSO table is filled right after its Aconfig row is inserted.
            fillLog(db, QString::fromLatin1(log.table), qsosPerLog, gen);
        }
        if (!db.commit())
            fail(path, db.lastError().text());
        db.close();
    }
    // Runs after the block has destroyed db and query, as Qt requires before a connection is
    // removed.
    QSqlDatabase::removeDatabase(connection);
}

void writeRegistry(const QString& file, const DemoProfileOptions& options,
                   const QString& installPath) {
    // On Windows, file is a registry path; elsewhere it is an ini file (see RegistryFormat).
    QSettings registry(file, RegistryFormat());
    // The profile replaces whatever an earlier one left (the Windows registry outlives it).
    registry.remove(QStringLiteral("Morvex_Log3"));
    registry.setValue(QStringLiteral("Morvex_Log3/InstallPath"), installPath);
    registry.setValue(QStringLiteral("Morvex_Log3/TfmEditNewQso/TrustedQSLPatch"),
                      options.trustedQslPath);
    // Freqformat1 is set True and Freqformat2 to 5 False.
    for (int flag = 1; flag <= 5; ++flag)
        registry.setValue(
            QStringLiteral("Morvex_Log3/TfmEditNewQso/Freqformat%1_Checked").arg(flag),
            flag == 1 ? QStringLiteral("True") : QStringLiteral("False"));
    registry.setValue(QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/LotWDate_Date"),
                      DayNumberText(QDate(2025, 1, 1)));
    registry.setValue(QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/eQSLDate_Date"),
                      DayNumberText(QDate(2025, 1, 1)));
    // Flushes the values so that status() reports whether the write succeeded.
    registry.sync();
    if (registry.status() != QSettings::NoError)
        fail(file, QStringLiteral("the file cannot be written"));
}

} // namespace

QSettings::Format RegistryFormat() {
#ifdef Q_OS_WIN
    return QSettings::NativeFormat;
#else
    return QSettings::IniFormat;
#endif
}

DemoProfile BuildDemoProfile(const DemoProfileOptions& options) {
    DemoProfile profile;
    // installPath ends in '/', so later paths are made by appending to it.
    profile.installPath =
        QDir(options.root).absoluteFilePath(QStringLiteral("Morvex_Log")) + QLatin1Char('/');
    for (const char* folder : {"db", "Download", "LoTW Logs"})
        makeFolder(profile.installPath + QLatin1String(folder));

    // The file keeps the host logger's name; writeDatabase fills it as SQLite.
    profile.databaseFile = profile.installPath + QStringLiteral("db/logs.mdb");
    writeDatabase(profile.databaseFile, options.qsosPerLog, options.seed);
    // logNames and logTables line up index by index in demoLogs order.
    for (const DemoLog& log : demoLogs) {
        profile.logNames << QString::fromLatin1(log.name);
        profile.logTables << QString::fromLatin1(log.table);
    }

    // The ini names Main as the log, with CR LF line ends.
    writeFile(profile.installPath + QStringLiteral("Morvex_Log3.ini"),
              "[EditNewQso]\r\nLogName=Main\r\n");

#ifdef Q_OS_WIN
    // NativeFormat takes this key path in place of a file.
    profile.registryFile = QStringLiteral("HKEY_CURRENT_USER\\Software");
#else
    makeFolder(options.configHome + QStringLiteral("/Morvex_Log3"));
    profile.registryFile = options.configHome + QStringLiteral("/Morvex_Log3/registry.ini");
#endif
    writeRegistry(profile.registryFile, options, profile.installPath);

    makeFolder(options.root + QStringLiteral("/tqsl"));
    // Two station locations, Home and Portable, in root/tqsl.
    profile.stationDataFile = options.root + QStringLiteral("/tqsl/station_data");
    writeFile(
        profile.stationDataFile,
        "<StationDataFile>\n"
        "  <StationData name=\"Home\">\n"
        "    <CALL>N0CALL</CALL>\n    <DXCC>291</DXCC>\n    <GRIDSQUARE>EN34QU</GRIDSQUARE>\n"
        "  </StationData>\n"
        "  <StationData name=\"Portable\">\n"
        "    <CALL>N0CALL/P</CALL>\n    <DXCC>291</DXCC>\n    <GRIDSQUARE>EN35AA</GRIDSQUARE>\n"
        "  </StationData>\n"
        "</StationDataFile>\n");
    return profile;
}

} // namespace qslsync
