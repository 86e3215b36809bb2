/*
 * Tests the ADIF export of a log's unsent QSOs. ExportFixture builds a temporary host-logger
 * install with an SQLite log table, a Submode.txt and a fixed clock. Each test then runs
 * ExportUnsentQsos over LogDatabase::unsentQsos and compares the written file byte for byte. The
 * cases cover record fields, the mode and submode look-up, band and frequency conversion, date
 * order, progress reports, the stop at a bad record, and file errors. A last test reads a demo log
 * back through a small ADIF reader and checks every record against its row.
 */
#include "TestProfile.h"

#include "SeamGuard.h"
#include "TestClock.h"
#include "adif/AdifExport.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/Error.h"
#include "hostlog/LogDatabase.h"

#include <QtTest>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace qslsync;

namespace {

// The export's moment: 14:05:09 local time on 21 January 2025.
const QDateTime exportMoment(QDate(2025, 1, 21), QTime(12, 5, 9), Qt::UTC);

// The digits in the name and the header's Created line both come from the fixed clock, so changing
// exportMoment changes both.
const QString fileName = QStringLiteral("LoTW_ADIF_20250121140509.adi");

// The header for n records at the fixed clock's time.
QByteArray header(int n) {
    // Every line ends in CR LF, and only the record count varies. The count is the number of
    // unsent rows handed to the export, not the number written: stopsAtABadRecord writes one
    // record under header(2).
    return "#\r\n"
           "#   Created 21-01-2025 14:05:09\r\n"
           "#   Morvex_Log v3.31-61 https://www.morvexlog.com\r\n"
           "#   Exported " +
           QByteArray::number(n) +
           " records\r\n"
           "#\r\n"
           "\r\n"
           "<ADIF_VERS:3>3.0\r\n"
           "<PROGRAMID:10>Morvex_Log\r\n"
           "<PROGRAMVERSION:7>3.31-61\r\n"
           "<EOH>\r\n";
}

// One row of the test table. The defaults export to the record in oneQsoGivesElevenLines, and
// tests change only what they need. digiBand picks the ADIF band, qsoBand is the frequency in the
// host's dotted form, and sent stores -1 in LOTWSent so the row is not exported.
struct Qso {
    QString call = QStringLiteral("K1ABC");
    QString date = QStringLiteral("2025-01-21");
    QString time = QStringLiteral("09:05:59");
    double digiBand = 14;
    QString qsoBand = QStringLiteral("14.074.00");
    QString mode = QStringLiteral("FT8");
    QString satellite;
    bool sent = false;
};

// A host-logger install folder with a log of hand-made QSOs and a program folder of its own.
class ExportFixture {
public:
    // The clock seam and the program folder are replaced before anything reads them, and the log
    // folder is made before writeLog puts the database in it.
    ExportFixture() {
        seams_.replace(Clock::setCurrent, &clock_);
        seams_.replace(SetProgramFolder, dir_.path() + QStringLiteral("/program"));
        QDir().mkpath(dir_.path() + QStringLiteral("/program"));
        QDir().mkpath(installPath() + QStringLiteral("db"));
        config.installPath = installPath();
        // With this flag set, FREQ is the dotted QSOBand digits divided by 100000, with five
        // decimals. writesRecordFields clears it to get the stored text instead.
        config.frequencyFlags[0] = true;
        // The line without an equals sign and the second FT4 line are there so the tests can show
        // that both are passed over.
        writeSubmodes("BPSK31=PSK\r\nFT4=MFSK\r\nno equals sign\r\nFT4=WRONG\r\nUSB=SSB\r\n");
    }

    QString installPath() const { return dir_.path() + QStringLiteral("/Morvex_Log/"); }
    QString exportFolder() const { return installPath() + QStringLiteral("LoTW Logs"); }
    QString submodeFile() const { return dir_.path() + QStringLiteral("/program/Submode.txt"); }

    // Truncates, so a later call replaces the list instead of adding to it.
    void writeSubmodes(const QByteArray& text) const {
        QFile file(submodeFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Writes the table through a connection of its own and then has the database under test open
    // the folder. The inner block ends the QSqlDatabase handle before removeDatabase, as Qt needs
    // for a connection that is no longer in use.
    void writeLog(const QList<Qso>& qsos) {
        const QString connection = QStringLiteral("fixture");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(installPath() + QStringLiteral("db/logs.mdb"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // IDs come from INTEGER PRIMARY KEY, so rows are numbered 1, 2, 3… in the order of
            // qsos. The tests' expected exportedKeys rest on that.
            QVERIFY(query.exec(QStringLiteral(
                "CREATE TABLE Log_Test (ID INTEGER PRIMARY KEY, Callsign TEXT COLLATE NOCASE, "
                "QSODate TEXT, QSOTime TEXT, DigiBand REAL, QSOBand TEXT, QSOMode TEXT COLLATE "
                "NOCASE, SAT_NAME TEXT, LOTWSent INTEGER NOT NULL DEFAULT 0)")));
            for (const Qso& qso : qsos) {
                QVERIFY(query.prepare(QStringLiteral(
                    "INSERT INTO Log_Test (Callsign, QSODate, QSOTime, DigiBand, QSOBand, "
                    "QSOMode, SAT_NAME, LOTWSent) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")));
                // Values are bound in the order of the column list. A sent QSO is stored as -1 and
                // an unsent one as 0.
                for (const QVariant& value :
                     QVariantList{qso.call, qso.date, qso.time, qso.digiBand, qso.qsoBand, qso.mode,
                                  qso.satellite, qso.sent ? -1 : 0})
                    query.addBindValue(value);
                QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
            }
        }
        QSqlDatabase::removeDatabase(connection);
        database.openHostDatabase(installPath());
    }

    // Exports every unsent row of Log_Test and records each percent the export reports in
    // progress.
    AdifExport exportLog() {
        const auto unsent = database.unsentQsos(QStringLiteral("Log_Test"));
        return ExportUnsentQsos(*unsent, unsent->rowCount(), config,
                                [this](int percent) { progress << percent; });
    }

    // Gives empty bytes when there is no file, so a comparison then fails on content instead of
    // throwing.
    QByteArray exportedBytes() const {
        QFile file(exportFolder() + QLatin1Char('/') + fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    HostConfig config;
    LogDatabase database{QStringLiteral("export-test")};
    QList<int> progress;

private:
    // Members are destroyed in reverse order, so seams_ goes before clock_ and dir_.
    QTemporaryDir dir_;
    TestClock clock_{exportMoment};
    SeamGuards seams_;
};

// A reader of ADIF written for this test: a header up to <EOH>, then fields read by their
// declared lengths, records ended by <EOR>, anything between fields skipped.
QList<QMap<QString, QString>> readAdif(const QString& text) {
    // A record is kept only when its EOR tag is read, so a last record without EOR is dropped. For
    // example, "<CALL:5>K1ABC" splits to CALL and 5, and takes the five characters after '>'.
    QList<QMap<QString, QString>> records;
    QMap<QString, QString> record;
    qsizetype at = text.indexOf(QLatin1String("<EOH>"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return records;
    // Skips the five characters of the EOH tag itself.
    at += 5;
    while ((at = text.indexOf(QLatin1Char('<'), at)) >= 0) {
        const qsizetype close = text.indexOf(QLatin1Char('>'), at);
        const QStringList spec = text.mid(at + 1, close - at - 1).split(QLatin1Char(':'));
        at = close + 1;
        const QString name = spec[0].toUpper();
        if (name == QLatin1String("EOR")) {
            records << record;
            record.clear();
            continue;
        }
        // A tag without a length, such as EOR's, gives an empty second part, so the length is 0.
        const int length = spec.value(1).toInt();
        record[name] = text.mid(at, length);
        at += length;
    }
    return records;
}

} // namespace

class TestAdifExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Ten header lines and one record make eleven. The single row has ID 1, and one of one rows
    // reports 100. FREQ comes from 1407400 / 100000 = 14.07400, and TIME_ON keeps hours and
    // minutes, so 09:05:59 becomes 0905 with the seconds dropped.
    void oneQsoGivesElevenLines() {
        ExportFixture fixture;
        fixture.writeLog({Qso{}});
        const AdifExport result = fixture.exportLog();

        QCOMPARE(result.path, fixture.exportFolder() + QLatin1Char('/') + fileName);
        QCOMPARE(fixture.exportedBytes(),
                 header(1) + "<CALL:5>K1ABC<QSO_DATE:8>20250121<TIME_ON:4>0905<BAND:3>20M"
                             "<FREQ:8>14.07400<MODE:3>FT8<EOR>\r\n");
        QCOMPARE(fixture.progress, QList<int>{100});
        QCOMPARE(result.exportedKeys, QVariantList{1});
    }

    // Rows get IDs 1 late, 2 sent, 3 early and 4 middle. The sent row is skipped and the rest go
    // out by date: early, middle, late, hence keys 3, 4, 1.
    void threeQsosInDateOrderWithProgress() {
        ExportFixture fixture;
        Qso late;
        late.call = QStringLiteral("G3AB");
        late.date = QStringLiteral("2025-02-01");
        Qso sent;
        sent.call = QStringLiteral("SENT1");
        sent.sent = true;
        Qso early;
        early.call = QStringLiteral("DL1XY");
        early.date = QStringLiteral("2024-12-31");
        Qso middle;
        middle.call = QStringLiteral("F5AA");
        fixture.writeLog({late, sent, early, middle});

        // A queued event stands for the window's own work: it runs during the export.
        bool eventHandled = false;
        QList<bool> handledAtProgress;
        // A zero-delay single shot only runs when the event loop processes events.
        QTimer::singleShot(0, [&] { eventHandled = true; });
        const auto unsent = fixture.database.unsentQsos(QStringLiteral("Log_Test"));
        const AdifExport result =
            ExportUnsentQsos(*unsent, unsent->rowCount(), fixture.config, [&](int percent) {
                fixture.progress << percent;
                handledAtProgress << eventHandled;
            });

        // Integer percent of rows done: 100 × 1 / 3 = 33 and 100 × 2 / 3 = 66.
        QCOMPARE(fixture.progress, (QList<int>{33, 66, 100}));
        // The test expects the queued event to run after the first progress report and before the
        // second, that is, between records.
        QCOMPARE(handledAtProgress, (QList<bool>{false, true, true}));
        QCOMPARE(result.exportedKeys, (QVariantList{3, 4, 1}));
        const QList<QByteArray> lines = fixture.exportedBytes().split('\n');
        // Ten header lines, three records and the empty piece after the last LF make fourteen
        // pieces.
        QCOMPARE(lines.size(), 14); // 13 lines, each ending in CR LF
        QCOMPARE(lines[3], QByteArray("#   Exported 3 records\r"));
        QVERIFY(lines[10].startsWith("<CALL:5>DL1XY<QSO_DATE:8>20241231"));
        QVERIFY(lines[11].startsWith("<CALL:4>F5AA<QSO_DATE:8>20250121"));
        QVERIFY(lines[12].startsWith("<CALL:4>G3AB<QSO_DATE:8>20250201"));
    }

    void writesRecordFields_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("time");
        QTest::addColumn<double>("digiBand");
        QTest::addColumn<QString>("qsoBand");
        QTest::addColumn<bool>("flag1");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("satellite");
        QTest::addColumn<QString>("record");

        const QString fixedStart =
            QStringLiteral("<CALL:5>K1ABC<QSO_DATE:8>20250121<TIME_ON:4>0905<BAND:3>20M"
                           "<FREQ:8>14.07400");
        // Only the mode varies between these rows, so each expected record differs from the others
        // only after FREQ.
        const auto row = [&](const char* name, const QString& mode, const QString& fields) {
            QTest::newRow(name) << "K1ABC"
                                << "09:05:59" << 14.0 << "14.074.00" << true << mode << ""
                                << fixedStart + fields + QStringLiteral("<EOR>");
        };
        row("CW, not in the list", "CW", "<MODE:2>CW");
        // The CONTEST rename takes only capitals, as the next row shows, while the submode look-up
        // ignores case.
        row("CONTEST becomes CONTESTI", "CONTEST", "<MODE:8>CONTESTI");
        row("contest in small letters stays", "contest", "<MODE:7>contest");
        // A mode found in the list puts the list's value in MODE and the QSO's own mode in
        // SUBMODE.
        row("BPSK31 with PSK", "BPSK31", "<MODE:3>PSK<SUBMODE:5>PSK31");
        row("FT4 with MFSK, the first line of a name wins", "FT4", "<MODE:4>MFSK<SUBMODE:3>FT4");
        // SUBMODE keeps the stored text, small letters included.
        row("look-up without regard to case", "usb", "<MODE:3>SSB<SUBMODE:3>usb");
        // A mode that is not in the list is written as it is, with no SUBMODE.
        row("BPSK mode without a look-up value", "BPSK63", "<MODE:6>BPSK63");
        row("a line without = matches nothing", "no equals sign", "<MODE:14>no equals sign");

        // The length counts the blank: "K1 AB" is five characters.
        QTest::newRow("five characters with a blank")
            << "K1 AB"
            << "09:05:59" << 14.0 << "14.074.00" << true << "CW"
            << ""
            << "<CALL:5>K1 AB<QSO_DATE:8>20250121<TIME_ON:4>0905<BAND:3>20M<FREQ:8>14.07400"
               "<MODE:2>CW<EOR>";
        // A satellite name adds SAT_NAME and PROP_MODE SAT after MODE. A time without seconds
        // still gives 2359, and 14596000 / 100000 gives 145.96000, nine characters.
        QTest::newRow("satellite") << "K1ABC"
                                   << "23:59" << 144.0 << "145.960.00" << true << "FM"
                                   << "AO-91"
                                   << "<CALL:5>K1ABC<QSO_DATE:8>20250121<TIME_ON:4>2359<BAND:2>2M"
                                      "<FREQ:9>145.96000<MODE:2>FM<SAT_NAME:5>AO-91"
                                      "<PROP_MODE:3>SAT<EOR>";
        // With the flag cleared, an empty QSOBand gives FREQ:0, and the one-digit hour of 9:05 is
        // padded to 0905.
        QTest::newRow("no flag, empty frequency")
            << "K1ABC"
            << "9:05" << 1.8 << "" << false << "CW"
            << ""
            << "<CALL:5>K1ABC<QSO_DATE:8>20250121<TIME_ON:4>0905<BAND:4>160M<FREQ:0>"
               "<MODE:2>CW<EOR>";
        // With the flag cleared, FREQ is the stored text, dots included.
        QTest::newRow("no flag, frequency as stored")
            << "K1ABC"
            << "00:00:00" << 3.5 << "3.573.00" << false << "CW"
            << ""
            << "<CALL:5>K1ABC<QSO_DATE:8>20250121<TIME_ON:4>0000<BAND:3>80M<FREQ:8>3.573.00"
               "<MODE:2>CW<EOR>";
        QTest::newRow("band 5 MHz") << "K1ABC"
                                    << "12:00" << 5.0 << "5.357.00" << true << "CW"
                                    << ""
                                    << "<CALL:5>K1ABC<QSO_DATE:8>20250121<TIME_ON:4>1200"
                                       "<BAND:3>60M<FREQ:7>5.35700<MODE:2>CW<EOR>";
        // 1036810000 / 100000 gives 10368.10000, eleven characters.
        QTest::newRow("band 10 GHz") << "K1ABC"
                                     << "12:00" << 10000.0 << "10368.100.00" << true << "CW"
                                     << ""
                                     << "<CALL:5>K1ABC<QSO_DATE:8>20250121<TIME_ON:4>1200"
                                        "<BAND:3>3CM<FREQ:11>10368.10000<MODE:2>CW<EOR>";
        // Bands the host logger keeps under a figure of their own: the ADIF band holding it.
        QTest::newRow("off the table, inside 60 m")
            << "K1ABC"
            << "12:00" << 5.3 << "5.357.00" << true << "CW"
            << ""
            << "<CALL:5>K1ABC<QSO_DATE:8>20250121<TIME_ON:4>1200<BAND:3>60M<FREQ:7>5.35700"
               "<MODE:2>CW<EOR>";
        // 0.475 is not a key of the band table, yet it falls inside 630 m.
        QTest::newRow("off the table, 630 m")
            << "K1ABC"
            << "12:00" << 0.475 << "0.475.00" << true << "CW"
            << ""
            << "<CALL:5>K1ABC<QSO_DATE:8>20250121<TIME_ON:4>1200<BAND:4>630M<FREQ:7>0.47500"
               "<MODE:2>CW<EOR>";
        QTest::newRow("off the table, 1.25 m")
            << "K1ABC"
            << "12:00" << 222.0 << "223.500.00" << true << "FM"
            << ""
            << "<CALL:5>K1ABC<QSO_DATE:8>20250121<TIME_ON:4>1200<BAND:5>1.25M"
               "<FREQ:9>223.50000<MODE:2>FM<EOR>";
    }

    // Each row builds its own fixture, so rows share no file, clock or database connection.
    void writesRecordFields() {
        QFETCH(QString, call);
        QFETCH(QString, time);
        QFETCH(double, digiBand);
        QFETCH(QString, qsoBand);
        QFETCH(bool, flag1);
        QFETCH(QString, mode);
        QFETCH(QString, satellite);
        QFETCH(QString, record);

        ExportFixture fixture;
        fixture.config.frequencyFlags[0] = flag1;
        Qso qso;
        qso.call = call;
        qso.time = time;
        qso.digiBand = digiBand;
        qso.qsoBand = qsoBand;
        qso.mode = mode;
        qso.satellite = satellite;
        fixture.writeLog({qso});
        fixture.exportLog();
        // The record is followed by CR LF after the one-record header.
        QCOMPARE(fixture.exportedBytes(), header(1) + record.toUtf8() + "\r\n");
    }

    // A record that cannot be converted stops the export there; the records before it stay.
    void stopsAtABadRecord_data() {
        // what is the text the error must contain: the bad field as given, the dotted frequency's
        // digits, or the band in MHz.
        QTest::addColumn<QString>("time");
        QTest::addColumn<double>("digiBand");
        QTest::addColumn<QString>("qsoBand");
        QTest::addColumn<QString>("what");

        QTest::newRow("empty time") << "" << 14.0 << "14.074.00"
                                    << "time";
        QTest::newRow("hour 25") << "25:00" << 14.0 << "14.074.00"
                                 << "time";
        QTest::newRow("hours only") << "12" << 14.0 << "14.074.00"
                                    << "time";
        QTest::newRow("frequency no number") << "12:00" << 14.0 << "abc"
                                             << "abc";
        // Numbers, but no frequency: nothing to write into FREQ.
        QTest::newRow("frequency infinite") << "12:00" << 14.0 << "inf"
                                            << "inf";
        QTest::newRow("frequency not a number") << "12:00" << 14.0 << "nan"
                                                << "nan";
        QTest::newRow("frequency beyond every band") << "12:00" << 14.0 << "1e300"
                                                     << "1e300";
        // In the message the dots are removed, leaving -1407400.
        QTest::newRow("frequency below zero") << "12:00" << 14.0 << "-14.074.00"
                                              << "-1407400";
        // 3 MHz and 14.5 MHz lie in no amateur band, so no ADIF band can be chosen.
        QTest::newRow("band in no amateur band") << "12:00" << 3.0 << "3.000.00"
                                                 << "3 MHz";
        QTest::newRow("band between two bands") << "12:00" << 14.5 << "14.500.00"
                                                << "14.5 MHz";
    }

    void stopsAtABadRecord() {
        QFETCH(QString, time);
        QFETCH(double, digiBand);
        QFETCH(QString, qsoBand);
        QFETCH(QString, what);

        ExportFixture fixture;
        Qso bad;
        bad.call = QStringLiteral("K2BAD");
        bad.date = QStringLiteral("2025-01-22");
        bad.time = time;
        bad.digiBand = digiBand;
        bad.qsoBand = qsoBand;
        // The bad QSO is dated after the good one, so date order exports the good one first. The
        // error must name the bad QSO's call and date.
        fixture.writeLog({Qso{}, bad});
        try {
            fixture.exportLog();
            QFAIL("no error");
        } catch (const Error& error) {
            const QString message = error.message();
            QVERIFY2(message.contains(QLatin1String("K2BAD")) &&
                         message.contains(QLatin1String("2025-01-22")) && message.contains(what),
                     qPrintable(message));
        }
        // The file stays with the records written before the bad one, under a header that counts
        // both rows.
        QCOMPARE(fixture.exportedBytes(),
                 header(2) + "<CALL:5>K1ABC<QSO_DATE:8>20250121<TIME_ON:4>0905<BAND:3>20M"
                             "<FREQ:8>14.07400<MODE:3>FT8<EOR>\r\n");
        // Progress is reported once, 50 for one of two rows, and not for the bad row.
        QCOMPARE(fixture.progress, QList<int>{50});
    }

    // Without Submode.txt the export fails, naming the file, before it makes the export folder or
    // reports any progress.
    void missingSubmodeListStopsBeforeAnyFile() {
        ExportFixture fixture;
        fixture.writeLog({Qso{}});
        QVERIFY(QFile::remove(fixture.submodeFile()));
        try {
            fixture.exportLog();
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QLatin1String("Submode.txt")),
                     qPrintable(error.message()));
        }
        QVERIFY(!QFileInfo::exists(fixture.exportFolder()));
        QVERIFY(fixture.progress.isEmpty());
    }

    void fileErrorsAreReported() {
        {
            // A plain file where the folder belongs: the folder cannot be made, nor the file.
            ExportFixture fixture;
            fixture.writeLog({Qso{}});
            // A plain file at the folder's path stops both making the folder and opening the
            // export file in it.
            QFile blocker(fixture.exportFolder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            QVERIFY_THROWS_EXCEPTION(Error, fixture.exportLog());
        }
#ifndef Q_OS_WIN // Linux's /dev/full stands in for the full disk.
        {
            // A full disk: the write of the record fails, and the error names the QSO.
            ExportFixture fixture;
            fixture.writeLog({Qso{}});
            QVERIFY(QDir().mkpath(fixture.exportFolder()));
            // The export file is a link to /dev/full, which opens but fails every write for lack
            // of space.
            QVERIFY(QFile::link(QStringLiteral("/dev/full"),
                                fixture.exportFolder() + QLatin1Char('/') + fileName));
            try {
                fixture.exportLog();
                QFAIL("no error");
            } catch (const Error& error) {
                QVERIFY2(error.message().contains(QLatin1String("Cannot write")),
                         qPrintable(error.message()));
            }
        }
#endif
    }

    // The shipped Submode.txt on a demo log, read back by the test's own ADIF reader.
    void demoLogReadsBack() {
        TestProfile profile(90);
        const QString shipped =
            qEnvironmentVariable("QSLSYNC_SOURCE_DIR") + QStringLiteral("/data/Submode.txt");
        // QFile::copy does not overwrite an existing file, so any earlier list is removed first.
        QFile::remove(profile.programFolder() + QStringLiteral("Submode.txt"));
        QVERIFY(QFile::copy(shipped, profile.programFolder() + QStringLiteral("Submode.txt")));
        const TestClock clock(exportMoment);
        const SeamGuard clockInPlace(Clock::setCurrent, &clock);
        HostConfig config;
        config.installPath = profile.installPath();
        config.frequencyFlags[0] = true;
        LogDatabase database(QStringLiteral("readback"));
        database.openHostDatabase(profile.installPath());
        const QString table = profile.profile().logTables.first();
        const auto unsent = database.unsentQsos(table);
        const int rows = unsent->rowCount();
        QVERIFY(rows >= 20);
        // An empty callback: the export runs without reporting progress.
        const AdifExport result = ExportUnsentQsos(*unsent, rows, config, {});

        QFile file(result.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QMap<QString, QString>> records = readAdif(QString::fromUtf8(file.readAll()));
        // There is one record and one key per unsent row, with keys in record order, so records[i]
        // is checked against row exportedKeys[i].
        QCOMPARE(records.size(), rows);
        QCOMPARE(result.exportedKeys.size(), rows);

        // A DigiBand missing from this map gives an empty string and fails the comparison.
        const QMap<double, QString> bands{{1.8, "160M"}, {3.5, "80M"}, {7, "40M"},  {10, "30M"},
                                          {14, "20M"},   {18, "17M"},  {21, "15M"}, {24, "12M"},
                                          {28, "10M"},   {50, "6M"},   {144, "2M"}, {432, "70CM"}};
        // Only FT4 and BPSK31 are mapped here; every other mode is expected as stored, with no
        // SUBMODE.
        const QMap<QString, QPair<QString, QString>> modes{{"FT4", {"MFSK", "FT4"}},
                                                           {"BPSK31", {"PSK", "PSK31"}}};
        QSqlQuery query(database.connection());
        for (int i = 0; i < rows; ++i) {
            QVERIFY(query.exec(QStringLiteral("SELECT Callsign, QSODate, QSOTime, DigiBand, "
                                              "QSOBand, QSOMode, SAT_NAME FROM [%1] WHERE ID = %2")
                                   .arg(table, result.exportedKeys[i].toString())));
            QVERIFY(query.next());
            const QMap<QString, QString>& record = records[i];
            QCOMPARE(record["CALL"], query.value(0).toString());
            QCOMPARE(record["QSO_DATE"], query.value(1).toString().remove(QLatin1Char('-')));
            // left(5) keeps HH:MM of HH:MM:SS, and then the colon is dropped.
            QCOMPARE(record["TIME_ON"], query.value(2).toString().left(5).remove(':'));
            QCOMPARE(record["BAND"], bands.value(query.value(3).toDouble()));
            // "14.074.05" is 1407405 tens of Hz.
            const QString digits = query.value(4).toString().remove(QLatin1Char('.'));
            // 1407405 / 100000 printed with five decimals gives 14.07405.
            QCOMPARE(record["FREQ"], QString::number(digits.toLongLong() / 100000.0, 'f', 5));
            const QString mode = query.value(5).toString();
            QCOMPARE(record["MODE"], modes.value(mode, {mode, QString()}).first);
            // record.value gives an empty string when there is no SUBMODE field, matching the
            // empty second part for an unmapped mode.
            QCOMPARE(record.value("SUBMODE"), modes.value(mode, {mode, QString()}).second);
            const QString satellite = query.value(6).toString();
            QCOMPARE(record.value("SAT_NAME"), satellite);
            QCOMPARE(record.value("PROP_MODE"),
                     satellite.isEmpty() ? QString() : QStringLiteral("SAT"));
        }
    }
};

// QTEST_GUILESS_MAIN makes a QCoreApplication, which gives the event loop that the single shot in
// threeQsosInDateOrderWithProgress needs.
QTEST_GUILESS_MAIN(TestAdifExport)
#include "tst_adifexport.moc"
