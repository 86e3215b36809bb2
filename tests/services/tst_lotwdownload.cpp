#include "Simulator.h"
#include "WorkflowRun.h"
#include "core/Error.h"
#include "services/LotwDownload.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qslsync;

namespace {

const QString notAReport = QStringLiteral("The file does not appear to be an ARRL LoTW ADIF file.");
const QString refusedLogin = QStringLiteral("LoTW refused the user name or password. Check the "
                                            "LoTW login and password of this log in Morvex_Log.");

QJsonObject Confirmation(const QString& call, const QString& band, const QString& mode,
                         const QString& date, const QString& time) {
    return QJsonObject{{"CALL", call},          {"BAND", band},
                       {"MODE", mode},          {"QSO_DATE", date},
                       {"TIME_ON", time},       {"APP_LoTW_RXQSL", "2024-02-01 10:00:00"},
                       {"GRIDSQUARE", "FN42AB"}};
}

QJsonObject LotwAccount(const QString& password, const QJsonArray& confirmations) {
    return QJsonObject{
        {"login", "n0call"}, {"password", password}, {"confirmations", confirmations}};
}

// The report body as the simulator's fault rule, served for the report's path.
QJsonObject ServedBody(const QByteArray& body, int status = 200) {
    return QJsonObject{{"path", "/lotwuser/lotwreport.adi"},
                       {"status", status},
                       {"body", QString::fromUtf8(body)}};
}

} // namespace

class TestLotwDownload : public QObject {
    Q_OBJECT

    Simulator simulator;

    // A run against the simulator, with the inputs of a plain download since 1 January 2024.
    std::unique_ptr<WorkflowRun> newRun() {
        return std::make_unique<WorkflowRun>(simulator.settings());
    }
    void serve(const QJsonObject& lotw, const QJsonArray& faults = {}) {
        simulator.serve({{"lotw", lotw}, {"faults", faults}});
    }
    QString lastTarget() { return simulator.targets().value(simulator.targets().size() - 1); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText())); }

    // Without an interval the since date moves to today's date in UTC (1 April here, while it
    // is already 2 April locally) and is stored as a day number. The interval filters QSO
    // dates, not receipt dates: a run with it leaves the since date as it was, also when the
    // interval ends after today.
    void sinceDateAfterAReport_data() {
        QTest::addColumn<bool>("interval");
        QTest::addColumn<QDate>("intervalEnd");
        QTest::addColumn<QString>("targetEnd");
        QTest::addColumn<QDate>("since");
        QTest::addColumn<QString>("dayNumber");
        QTest::newRow("interval")
            << true << QDate(2024, 3, 31)
            << "&qso_startdate=2024-03-01&qso_enddate=2024-03-31&qso_qslsince=2024-01-01"
            << QDate(2024, 1, 1) << "45658";
        QTest::newRow("interval ending after today")
            << true << QDate(2024, 12, 31)
            << "&qso_startdate=2024-03-01&qso_enddate=2024-12-31&qso_qslsince=2024-01-01"
            << QDate(2024, 1, 1) << "45658";
        QTest::newRow("today in UTC near midnight")
            << false << QDate(2024, 3, 31) << "&qso_qsldetail=yes&qso_qslsince=2024-01-01"
            << QDate(2024, 4, 1) << "45383";
    }
    void sinceDateAfterAReport() {
        QFETCH(bool, interval);
        QFETCH(QDate, intervalEnd);
        QFETCH(QString, targetEnd);
        QFETCH(QDate, since);
        QFETCH(QString, dayNumber);
        auto run = newRun();
        run->clock.utc = NearMidnightUtc();
        run->ui.lotwDownload.interval = interval;
        run->ui.lotwDownload.intervalStart = QDate(2024, 3, 1);
        run->ui.lotwDownload.intervalEnd = intervalEnd;
        const qint64 id =
            run->log.insert("Log_Main", {"K1ABC", "2024-03-15", "12:00:00", 14, "FT8"});
        serve(LotwAccount("demo-lotw-pass",
                          {Confirmation("K1ABC", "20M", "FT8", "20240315", "120000")}));

        auto context = run->context();
        RunLotwDownload(context);

        QVERIFY2(lastTarget().endsWith(targetEnd), qPrintable(lastTarget()));
        QCOMPARE(run->ui.lotwDownload.since, since);
        QCOMPARE(run->registryValue("LotWDate_Date").toString(), dayNumber);
        QCOMPARE(run->ui.captions,
                 QStringList({"Waiting download report", "File download", "Main"}));
        QCOMPARE(run->ui.result(ResultLabel::LotwDownload), QStringLiteral("Confirmed: 1 QSO"));
        QCOMPARE(run->log.field("Log_Main", id, "LoTWRec").toInt(), -1);
        QCOMPARE(run->ui.progress.last(), 100);
        QVERIFY(run->ui.messages.isEmpty());
    }

    // The report of services.md's layout, saved byte for byte and read against two logs of a set.
    void realisticReport() {
        auto run = newRun();
        run->clock.utc = NearMidnightUtc();
        run->ui.copy = CopyOptions{true, true, true, true, QStringLiteral("State2")};
        LogFile& log = run->log;
        // K1ABC: in both logs of the set (counted once), in the Contest log (another set) and on
        // another band (neither touched).
        const qint64 k1abc = log.insert("Log_Main", {"K1ABC", "2026-03-01", "18:15:00", 14, "FT8"});
        const qint64 k1abcOtherBand =
            log.insert("Log_Main", {"K1ABC", "2026-03-01", "18:20:00", 7, "FT8"});
        const qint64 k1abcPortable =
            log.insert("Log_Portable", {"K1ABC", "2026-03-01", "20:00:00", 14, "FT8"});
        const qint64 k1abcContest =
            log.insert("Log_Contest", {"K1ABC", "2026-03-01", "18:15:00", 14, "FT8"});
        // DL1XYZ, FT4 as MFSK + FT4: logged twice, both rows marked, counted once.
        const qint64 dlFirst =
            log.insert("Log_Main", {"DL1XYZ", "2026-02-28", "09:30:00", 7, "FT4"});
        const qint64 dlSecond =
            log.insert("Log_Main", {"DL1XYZ", "2026-02-28", "10:05:00", 7, "FT4"});
        // W5SAT via satellite; its State already holds a "-", which stays.
        Qso w5sat{"W5SAT", "2026-02-15", "23:19:00", 144, "FM"};
        w5sat.state = QStringLiteral("TX-DALLAS CO");
        const qint64 sat = log.insert("Log_Main", w5sat);
        // G3AB already confirmed: counted, the row unchanged.
        Qso g3ab{"G3AB", "2026-02-01", "12:00:00", 21, "CW"};
        g3ab.lotwRec = true;
        g3ab.lotwRecDate = QStringLiteral("2026-02-03 08:00:00");
        const qint64 confirmedBefore = log.insert("Log_Main", g3ab);
        // K2NY (80M BPSK31) matches nothing.
        const QByteArray report = FileBytes(TestDataFile("lotw-report.adi"));
        QVERIFY(!report.isEmpty());
        serve(LotwAccount("demo-lotw-pass", {}), {ServedBody(report)});

        auto context = run->context();
        RunLotwDownload(context);

        QCOMPARE(FileBytes(run->config.installPath + "Download/lotwreport.adi"), report);
        QVERIFY2(run->ui.messages.isEmpty(), qPrintable(run->ui.messageTexts().join('\n')));
        QCOMPARE(run->ui.result(ResultLabel::LotwDownload), QStringLiteral("Confirmed: 4 QSO"));

        // Each row as "LoTWRec|LoTWRecDate|Grid|State|IOTA|State2", NULL for an empty field.
        const QString now = QStringLiteral("-1|2024-04-01 23:59:30|");
        const QList<std::tuple<const char*, qint64, QString>> rows{
            {"Log_Main", k1abc, now + "FN42AB|MA|NULL|MA-MIDDLESEX"},
            {"Log_Portable", k1abcPortable, now + "FN42AB|MA|NULL|MA-MIDDLESEX"},
            {"Log_Main", k1abcOtherBand, "0|NULL|NULL|NULL|NULL|NULL"},
            {"Log_Contest", k1abcContest, "0|NULL|NULL|NULL|NULL|NULL"},
            {"Log_Main", dlFirst, now + "JO62|NULL|NULL|NULL"},
            {"Log_Main", dlSecond, now + "JO62|NULL|NULL|NULL"},
            {"Log_Main", sat, now + "EM12KX|TX-DALLAS CO|NULL|TX-DALLAS"},
            {"Log_Main", confirmedBefore, "-1|2026-02-03 08:00:00|NULL|NULL|NULL|NULL"},
        };
        for (const auto& [table, id, expected] : rows) {
            QStringList fields;
            for (const char* name : {"LoTWRec", "LoTWRecDate", "Grid", "State", "IOTA", "State2"}) {
                const QVariant value = log.field(table, id, name);
                fields << (value.isNull() ? QStringLiteral("NULL") : value.toString());
            }
            QCOMPARE(QString(table) + ' ' + fields.join('|'), QString(table) + ' ' + expected);
        }

        // en_GB short dates (pinned in main).
        const QString errorList = run->programFile("LoTWErrorList.txt");
        QCOMPARE(FileBytes(errorList), QByteArray("10/02/2026 00:45 K2NY 3.5 BPSK31\r\n"));
        QCOMPARE(run->opened, QStringList{QDir::toNativeSeparators(errorList)});

        const QList<int>& progress = run->ui.progress;
        QCOMPARE(progress.first(), 0);
        QCOMPARE(progress.last(), 100);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(run->ui.lotwDownload.since, QDate(2024, 4, 1));
    }

    // An answer that arrived whole over HTTP but holds a report cut short (no end mark): the
    // records read before the cut are handled, the run says the report was incomplete, and the
    // since date stays, so the next run asks for the rest again.
    void reportWithoutEndMark() {
        auto run = newRun();
        run->clock.utc = NearMidnightUtc();
        const qint64 k1abc =
            run->log.insert("Log_Main", {"K1ABC", "2026-03-01", "18:15:00", 14, "FT8"});
        const qint64 w5sat =
            run->log.insert("Log_Main", {"W5SAT", "2026-02-15", "23:19:00", 144, "FM"});
        const QByteArray report = FileBytes(TestDataFile("lotw-report.adi"));
        // Cut inside W5SAT's record, the third.
        const qsizetype cut = report.indexOf("<FREQ:9>145.96000");
        QVERIFY(cut > 0);
        serve(LotwAccount("demo-lotw-pass", {}), {ServedBody(report.left(cut))});

        auto context = run->context();
        RunLotwDownload(context);

        QCOMPARE(run->log.field("Log_Main", k1abc, "LoTWRec").toInt(), -1);
        QCOMPARE(run->log.field("Log_Main", w5sat, "LoTWRec").toInt(), 0);
        QCOMPARE(run->ui.result(ResultLabel::LotwDownload), QStringLiteral("Confirmed: 1 QSO"));
        QCOMPARE(run->ui.messages.size(), 1);
        QCOMPARE(run->ui.messages[0].icon, MessageIcon::Warning);
        const QString message = run->ui.messages[0].text;
        QVERIFY2(message.contains("incomplete") && message.contains("<APP_LoTW_EOF>") &&
                     message.contains("since date stays"),
                 qPrintable(message));
        QCOMPARE(run->ui.lotwDownload.since, QDate(2024, 1, 1));
        QCOMPARE(run->registryValue("LotWDate_Date").toString(), QStringLiteral("45658"));
    }

    void onlyUserNameSendsAnEmptyPassword() {
        auto run = newRun();
        run->config.log.lotwPassword.clear();
        serve(LotwAccount("", {}));
        auto context = run->context();
        RunLotwDownload(context);
        QVERIFY2(lastTarget().contains("?login=n0call&password=&qso_query=1"),
                 qPrintable(lastTarget()));
        QVERIFY(run->ui.messages.isEmpty());
        QCOMPARE(run->ui.result(ResultLabel::LotwDownload), QStringLiteral("Confirmed: 0 QSO"));
    }

    void noCredentials() {
        auto run = newRun();
        run->config.log.lotwUser.clear();
        run->config.log.lotwPassword.clear();
        serve(LotwAccount("demo-lotw-pass", {}));
        auto context = run->context();
        RunLotwDownload(context);
        QCOMPARE(run->ui.messageTexts(),
                 QStringList{"Not LoTW login or LoTW password in Morvex_Log."});
        QVERIFY(simulator.requests().isEmpty());
        QVERIFY(run->ui.captions.isEmpty());
        QVERIFY(!QFile::exists(run->config.installPath + "Download/lotwreport.adi"));
    }

    // Nothing arrived that could be read to its end: no row changes, the since date and the
    // registry stay, and the warning says why.
    void nothingUsableArrived_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<bool>("refusedPort");
        QTest::addColumn<QStringList>("messages");
        const QString kept = QStringLiteral(". The since date stays as it was; try again later.");
        QTest::newRow("wrong password")
            << "wrong" << QJsonArray() << false << QStringList{notAReport, refusedLogin};
        QTest::newRow("error page")
            << "demo-lotw-pass" << QJsonArray{ServedBody("Service Unavailable", 503)} << false
            << QStringList{"The LoTW report could not be fetched: LoTW answered with HTTP status "
                           "503" +
                           kept};
        QTest::newRow("connection refused")
            << "demo-lotw-pass" << QJsonArray() << true
            << QStringList{"The LoTW report could not be fetched: the server refused the "
                           "connection" +
                           kept};
        QTest::newRow("body cut short")
            << "demo-lotw-pass"
            << QJsonArray{QJsonObject{{"path", "/lotwuser/lotwreport.adi"}, {"cutShort", true}}}
            << false
            << QStringList{"The LoTW report could not be fetched: the server closed the "
                           "connection before the answer was complete" +
                           kept};
    }
    void nothingUsableArrived() {
        QFETCH(QString, password);
        QFETCH(QJsonArray, faults);
        QFETCH(bool, refusedPort);
        QFETCH(QStringList, messages);
        auto run = newRun();
        run->config.log.lotwPassword = password;
        if (refusedPort)
            run->services.lotw = ClosedAddress();
        run->log.insert("Log_Main", {"K1ABC", "2024-03-15", "12:00:00", 14, "FT8"});
        serve(LotwAccount("demo-lotw-pass",
                          {Confirmation("K1ABC", "20M", "FT8", "20240315", "120000")}),
              faults);
        const QString before = run->log.dump(run->allTables());
        const QString registryBefore = run->registryValue("LotWDate_Date").toString();
        // A report left by an earlier run must not pass for this one.
        const QString reportPath = run->config.installPath + "Download/lotwreport.adi";
        QFile stale(reportPath);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("ARRL Logbook of the World Status Report\n<eoh>\n");
        stale.close();

        auto context = run->context();
        RunLotwDownload(context);

        QCOMPARE(run->ui.messageTexts(), messages);
        QVERIFY(!FileBytes(reportPath).contains("ARRL"));
        QCOMPARE(run->log.dump(run->allTables()), before);
        QCOMPARE(run->ui.lotwDownload.since, QDate(2024, 1, 1));
        QCOMPARE(run->registryValue("LotWDate_Date").toString(), registryBefore);
        QCOMPARE(registryBefore, QStringLiteral("45658"));
        QCOMPARE(run->ui.result(ResultLabel::LotwDownload), QStringLiteral("Confirmed: 0 QSO"));
        for (const QString& text : run->ui.messageTexts())
            QVERIFY(!text.contains(password) || password.isEmpty());
    }

    void missingRegistryValueIsNotCreated() {
        auto run = newRun();
        run->clock.utc = NearMidnightUtc();
        run->removeRegistryValue("LotWDate_Date");
        serve(LotwAccount("demo-lotw-pass", {}));
        auto context = run->context();
        RunLotwDownload(context);
        QCOMPARE(run->ui.lotwDownload.since, QDate(2024, 4, 1));
        QVERIFY(!run->registryValue("LotWDate_Date").isValid());
        // The key itself is still there with its other value.
        QCOMPARE(run->registryValue("eQSLDate_Date").toString(), QStringLiteral("45658"));
    }

    // The county field must be a column of every table of the set, and none the run itself
    // finds QSOs by or writes; the run ends before any row is changed, and the field's text
    // never reaches a statement.
    void countyFieldRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("table");
        QTest::newRow("the box's initial text") << "cmbCNTY"
                                                << "Log_Main";
        QTest::newRow("brackets and a statement") << "State1]; DROP TABLE [Log_Main"
                                                  << "Log_Main";
        QTest::newRow("quote") << "State1' --"
                               << "Log_Main";
        QTest::newRow("empty") << ""
                               << "Log_Main";
        QTest::newRow("a column of one log only") << "County"
                                                  << "Log_Portable";
        // Columns of every table, but the key, the fields a QSO is found by, the flags and dates
        // and the fields the confirmation itself writes (whichever copy boxes are ticked).
        for (const char* field :
             {"ID", "Callsign", "callsign", "DigiBand", "QSODate", "QSOMode", "LoTWRec",
              "LoTWRecDate", "QSLReceQSLcc", "LOTWSent", "Grid", "State", "state", "IOTA"})
            QTest::newRow(field) << field << "";
    }
    void countyFieldRefused() {
        QFETCH(QString, field);
        QFETCH(QString, table);
        auto run = newRun();
        run->log.exec("ALTER TABLE Log_Main ADD COLUMN County TEXT");
        run->ui.copy = CopyOptions{true, true, true, true, field};
        run->log.insert("Log_Main", {"K1ABC", "2024-03-15", "12:00:00", 14, "FT8"});
        QJsonObject confirmation = Confirmation("K1ABC", "20M", "FT8", "20240315", "120000");
        confirmation["CNTY"] = "MA,MIDDLESEX";
        serve(LotwAccount("demo-lotw-pass", {confirmation}));
        const QString before = run->log.dump(run->allTables());

        auto context = run->context();
        try {
            RunLotwDownload(context);
            QFAIL("the run went on with a county field that is no column");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QStringLiteral("\"%1\"").arg(field)) &&
                         (table.isEmpty() ||
                          error.message().contains(QStringLiteral("\"%1\"").arg(table))),
                     qPrintable(error.message()));
        }
        QCOMPARE(run->log.dump(run->allTables()), before);
        QCOMPARE(run->ui.lotwDownload.since, QDate(2024, 1, 1));
        QVERIFY(run->ui.result(ResultLabel::LotwDownload).isEmpty());
    }

    void oneLineReportEndsAt100() {
        auto run = newRun();
        serve(LotwAccount("demo-lotw-pass", {}),
              {ServedBody("ARRL Logbook of the World Status Report <APP_LoTW_EOF>")});
        auto context = run->context();
        RunLotwDownload(context);
        QCOMPARE(run->ui.progress, QList<int>({0, 100}));
        QVERIFY(run->ui.messages.isEmpty());
    }
};

int main(int argc, char* argv[]) {
    // The list of unmatched confirmations writes dates in the system's short format: pinned to
    // en_GB (dd/MM/yyyy) before Qt reads the locale.
    qputenv("LC_ALL", "en_GB.UTF-8");
    QCoreApplication app(argc, argv);
    TestLotwDownload test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lotwdownload.moc"
