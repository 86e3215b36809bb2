/*
 * Tests the eQSL inbox download against the simulator. RunEqslDownload fetches the inbox page and
 * follows its link to the ADIF file. It then sets the QSLReceQSLcc flag on matching QSOs, saves
 * the file with CR LF lines, lists unmatched confirmations, and moves the since date and its
 * registry value. One Simulator member lives for the whole class, and each test builds its own
 * WorkflowRun through newRun. serve sets the eQSL account and any fault rules; a rule replaces a
 * page's body, while without rules the simulator builds the answer from the account's inbox
 * records. Checks read back log flags, the result line, shown messages, saved files and the
 * request targets.
 */
#include "Simulator.h"
#include "WorkflowRun.h"
#include "core/Error.h"
#include "core/TextFiles.h"
#include "services/EqslDownload.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qslsync;

namespace {

// The first request of a download goes to this path, so a fault rule on it replaces the page eQSL
// answers with.
const QString inboxPage = QStringLiteral("/qslcard/DownloadInbox.cfm");
// Every failure row of noInbox expects its message to end with this sentence.
const QString kept = QStringLiteral("The since date stays as it was.");

QJsonObject EqslAccount(const QJsonArray& inbox = {}) {
    // These are the credentials the simulator checks; noInbox's wrong-password row changes only
    // the run's password.
    return QJsonObject{{"username", "N0CALL"}, {"password", "demo-eqsl-pass"}, {"inbox", inbox}};
}

// A fault rule that answers that path with this body.
QJsonObject Served(const QString& path, const QByteArray& body, int status = 200) {
    // The status defaults to 200, so most rules only swap the body.
    return QJsonObject{{"path", path}, {"status", status}, {"body", QString::fromUtf8(body)}};
}

// eQSL's answer page linking the file at ../files/abc.adi.
QByteArray PageLinking(const QByteArray& href) {
    // The .ADI link comes first and a .TXT link follows it. In realisticInbox, href
    // "../files/abc.adi" resolved against /qslcard/ leads to the request /files/abc.adi.
    return "<HTML><BODY>\r\nYour ADIF log file has been built and contains 5 records.\r\n<UL>\r\n"
           "<LI><A HREF=\"" +
           href +
           "\">.ADI file</A>\r\n<LI><A HREF=\"../files/abc.txt\">.TXT file</A>\r\n"
           "</UL></BODY></HTML>\r\n";
}

} // namespace

class TestEqslDownload : public QObject {
    Q_OBJECT

    Simulator simulator;

    std::unique_ptr<WorkflowRun> newRun() {
        // Each call gives a fresh run whose settings point at this simulator, so no log rows or
        // dates carry over between tests.
        return std::make_unique<WorkflowRun>(simulator.settings());
    }
    // Passing no faults clears any rules an earlier test served.
    void serve(const QJsonObject& eqsl, const QJsonArray& faults = {}) {
        simulator.serve({{"eqsl", eqsl}, {"faults", faults}});
    }
    QStringList targets() { return simulator.targets(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText())); }

    void intervalExample() {
        auto run = newRun();
        run->ui.eqslDownload.interval = true;
        run->ui.eqslDownload.intervalStart = QDate(2024, 3, 1);
        run->ui.eqslDownload.intervalEnd = QDate(2024, 3, 31);
        const qint64 id =
            run->log.insert("Log_Main", {"K1ABC", "2024-03-15", "12:00:00", 14, "FT8"});
        serve(EqslAccount({QJsonObject{{"CALL", "K1ABC"},
                                       {"QSO_DATE", "20240315"},
                                       {"TIME_ON", "1200"},
                                       {"BAND", "20M"},
                                       {"MODE", "FT8"},
                                       {"EQSL_QSLRDATE", "20240320"}}}));

        auto context = run->context();
        RunEqslDownload(context);

        const QStringList sent = targets();
        QCOMPARE(sent.size(), 2);
        // The interval limits go out as month/day/year with the slashes percent-encoded as %2F,
        // and RcvdSince carries the unchanged since date 2024-01-01 as 20240101.
        QVERIFY2(sent.first().endsWith(
                     "&LimitDateLo=03%2F01%2F2024&LimitDateHi=03%2F31%2F2024&RcvdSince=20240101"),
                 qPrintable(sent.first()));
        // The second request fetches the file that the simulator generated for the account.
        QVERIFY2(sent.last().startsWith("/downloadedfiles/N0CALL"), qPrintable(sent.last()));
        // -1 is the value a marked QSO gets; unmarked rows read 0 in realisticInbox.
        QCOMPARE(run->log.field("Log_Main", id, "QSLReceQSLcc").toInt(), -1);
        QCOMPARE(run->ui.result(ResultLabel::Eqsl), QStringLiteral("Confirmed: 1 QSO"));
        // The interval filters QSO dates, not receipt dates: the since date stays.
        QCOMPARE(run->ui.eqslDownload.since, QDate(2024, 1, 1));
        // 45658 is the same value noInbox expects after a failed run, so the registry is also left
        // unchanged here.
        QCOMPARE(run->registryValue("eQSLDate_Date").toString(), QStringLiteral("45658"));
        QVERIFY(run->ui.messages.isEmpty());
    }

    // The inbox of services.md's layout, with a few lines of our own after it, against two logs
    // of a set.
    void realisticInbox() {
        auto run = newRun();
        // The clock is set so that the since date, after a successful run, becomes 2024-04-01, as
        // realisticInbox and nothingNewMovesTheDate expect.
        run->clock.utc = NearMidnightUtc();
        LogFile& log = run->log;
        // K1ABC twice in Main (only the first row is marked) and once in Portable: counted once.
        const qint64 k1abcFirst =
            log.insert("Log_Main", {"K1ABC", "2026-03-01", "18:15:00", 14, "FT8"});
        const qint64 k1abcSecond =
            log.insert("Log_Main", {"K1ABC", "2026-03-01", "18:40:00", 14, "FT8"});
        const qint64 k1abcPortable =
            log.insert("Log_Portable", {"K1ABC", "2026-03-01", "18:15:00", 14, "FT8"});
        // Log_Contest is not one of the two logs this run matches against, so this row stays 0
        // even though its fields equal the others.
        const qint64 k1abcContest =
            log.insert("Log_Contest", {"K1ABC", "2026-03-01", "18:15:00", 14, "FT8"});
        // VK3JS (MFSK + JS8) already confirmed by eQSL: counted.
        Qso vk3js{"VK3JS", "2026-02-18", "21:30:00", 14, "JS8"};
        vk3js.eqslRec = true;
        const qint64 confirmedBefore = log.insert("Log_Main", vk3js);
        // OK1PS on "30m" with PSK + PSK31.
        const qint64 ok1ps =
            log.insert("Log_Portable", {"OK1PS", "2026-02-12", "19:00:00", 10, "BPSK31"});
        const qint64 g4xyz = log.insert("Log_Main", {"G4XYZ", "2026-01-06", "08:00:00", 7, "CW"});
        // Unmatched: EA7ssb (ignored as "ea7ssb"), JA1FT (its line has a trailing blank, so it is
        // listed), k9zz (listed in its own case) and a record without a call (never listed).
        QFile ignore(run->programFile("ignore.txt"));
        QVERIFY(ignore.open(QIODevice::WriteOnly));
        // The first line matches the inbox's "EA7ssb" despite the case difference. "JA1FT " keeps
        // its trailing blank and so does not match the inbox's JA1FT.
        ignore.write("ea7ssb\r\nJA1FT \r\n");
        ignore.close();

        const QByteArray fixture = FileBytes(TestDataFile("eqsl-inbox.adi"));
        // The added records start right after the fixture's final CR LF; the added lines
        // themselves end with a bare LF.
        QVERIFY(fixture.endsWith("\r\n"));
        const QByteArray inbox =
            fixture +
            "<CALL:0><QSO_DATE:8:D>20260210<TIME_ON:4>1000<BAND:3>20M<MODE:2>CW <EOR>\n"
            "<CALL:4>k9zz<QSO_DATE:8:D>20260105<TIME_ON:4>0930<BAND:3>20M<MODE:3>FT8 <EOR>\n"
            "<CALL:5>G4XYZ<QSO_DATE:8:D>20260106<TIME_ON:4>0800<BAND:3>40M<MODE:2>CW <EOR>\n"
            "\n"
            "End of file\n";
        serve(EqslAccount(), {Served(inboxPage, PageLinking("../files/abc.adi")),
                              Served("/files/abc.adi", inbox)});

        auto context = run->context();
        RunEqslDownload(context);

        QVERIFY2(run->ui.messages.isEmpty(), qPrintable(run->ui.messageTexts().join('\n')));
        QCOMPARE(targets().last(), QStringLiteral("/files/abc.adi"));
        // Four distinct QSOs are confirmed: K1ABC counted once across both logs, VK3JS, OK1PS and
        // G4XYZ.
        QCOMPARE(run->ui.result(ResultLabel::Eqsl), QStringLiteral("Confirmed: 4 QSO"));
        // Saved line by line with CR LF.
        QCOMPARE(FileBytes(run->config.installPath + "Download/updateeQSLcc.adi"),
                 QByteArray(fixture + inbox.mid(fixture.size()).replace("\n", "\r\n")));

        const QList<std::tuple<const char*, qint64, int>> rows{
            {"Log_Main", k1abcFirst, -1},
            {"Log_Main", k1abcSecond, 0},
            {"Log_Portable", k1abcPortable, -1},
            {"Log_Contest", k1abcContest, 0},
            {"Log_Main", confirmedBefore, -1},
            {"Log_Portable", ok1ps, -1},
            {"Log_Main", g4xyz, -1},
        };
        // The table and row id are part of each compared string, so a failing row names itself in
        // QCOMPARE's output.
        for (const auto& [table, id, flag] : rows)
            QCOMPARE(QStringLiteral("%1 #%2: %3")
                         .arg(table)
                         .arg(id)
                         .arg(log.field(table, id, "QSLReceQSLcc").toInt()),
                     QStringLiteral("%1 #%2: %3").arg(table).arg(id).arg(flag));
        // Nothing but the flag is written.
        QVERIFY(log.field("Log_Main", k1abcFirst, "LoTWRec").toInt() == 0 &&
                log.field("Log_Main", k1abcFirst, "LoTWRecDate").isNull());

        // en_GB short dates (pinned in main).
        const QString errorList = run->programFile("eQSLErrorList.txt");
        QCOMPARE(FileBytes(errorList),
                 QByteArray("20/02/2026 07:45 JA1FT 21 FT4\r\n05/01/2026 09:30 k9zz 14 FT8\r\n"));
        // The list is opened after writing, with a native-separator path.
        QCOMPARE(run->opened, QStringList{QDir::toNativeSeparators(errorList)});
        QCOMPARE(run->ui.progress.last(), 100);
        // A complete run moves the since date and the registry value together.
        QCOMPARE(run->ui.eqslDownload.since, QDate(2024, 4, 1));
        QCOMPARE(run->registryValue("eQSLDate_Date").toString(), QStringLiteral("45383"));
    }

    // No inbox arrived: nothing changes, the since date and the registry stay, and a warning
    // says what happened.
    void noInbox_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<bool>("refusedPort");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("messages");
        // The simulator answers the wrong login with a text that is quoted after "It answered: ",
        // followed by a newline and the kept-date sentence.
        QTest::newRow("wrong password")
            << "wrong" << QJsonArray() << false << 1
            << QStringList{"eQSL did not send the inbox. It answered: Error: No such "
                           "Username/Password found\n" +
                           kept};
        QTest::newRow("first request refused")
            << "demo-eqsl-pass" << QJsonArray() << true << 0
            << QStringList{"Error\nThe eQSL inbox page could not be fetched: the server refused "
                           "the connection. " +
                           kept};
        QTest::newRow("page without a link")
            << "demo-eqsl-pass"
            << QJsonArray{Served(inboxPage, "<HTML>Down for maintenance</HTML>")} << false << 1
            << QStringList{"eQSL answered without a link to the inbox file. " + kept};
        QTest::newRow("link to another host")
            << "demo-eqsl-pass"
            << QJsonArray{Served(inboxPage, PageLinking("https://evil.example/x.adi"))} << false
            << 1 << QStringList{"eQSL answered without a link to the inbox file. " + kept};
        QTest::newRow("second request cut short")
            << "demo-eqsl-pass"
            << QJsonArray{Served(inboxPage, PageLinking("../files/abc.adi")),
                          QJsonObject{{"path", "/files/abc.adi"},
                                      {"status", 200},
                                      {"body", "<CALL:5>K1ABC <EOR>\r\n"},
                                      {"cutShort", true}}}
            << false << 2
            << QStringList{"The eQSL inbox file could not be fetched: the server closed the "
                           "connection before the answer was complete. " +
                           kept};
        QTest::newRow("inbox file not found")
            << "demo-eqsl-pass" << QJsonArray{Served(inboxPage, PageLinking("../files/abc.adi"))}
            << false << 2
            << QStringList{"eQSL did not send the inbox file (HTTP status 404). " + kept};
    }
    void noInbox() {
        QFETCH(QString, password);
        QFETCH(QJsonArray, faults);
        QFETCH(bool, refusedPort);
        QFETCH(int, requests);
        QFETCH(QStringList, messages);
        auto run = newRun();
        run->config.log.eqslPassword = password;
        if (refusedPort)
            run->services.eqsl = ClosedAddress();
        run->log.insert("Log_Main", {"K1ABC", "2024-03-15", "12:00:00", 14, "FT8"});
        serve(EqslAccount({QJsonObject{{"CALL", "K1ABC"},
                                       {"QSO_DATE", "20240315"},
                                       {"TIME_ON", "1200"},
                                       {"BAND", "20M"},
                                       {"MODE", "FT8"},
                                       {"EQSL_QSLRDATE", "20240320"}}}),
              faults);
        // The log is dumped before the run and compared after it, proving that no table was
        // changed.
        const QString before = run->log.dump(run->allTables());

        auto context = run->context();
        RunEqslDownload(context);

        QCOMPARE(run->ui.messageTexts(), messages);
        QCOMPARE(simulator.requests().size(), requests);
        QCOMPARE(run->log.dump(run->allTables()), before);
        QCOMPARE(run->ui.result(ResultLabel::Eqsl), QStringLiteral("Confirmed: 0 QSO"));
        QCOMPARE(run->ui.eqslDownload.since, QDate(2024, 1, 1));
        QCOMPARE(run->registryValue("eQSLDate_Date").toString(), QStringLiteral("45658"));
        // The inbox file is not saved when it never arrived or arrived incomplete.
        QVERIFY(!QFile::exists(run->config.installPath + "Download/updateeQSLcc.adi"));
    }

    // eQSL saying there is nothing new is a successful run: the since date moves.
    void nothingNewMovesTheDate() {
        auto run = newRun();
        run->clock.utc = NearMidnightUtc();
        serve(EqslAccount());
        auto context = run->context();
        RunEqslDownload(context);
        QVERIFY(run->ui.messages.isEmpty());
        QCOMPARE(run->ui.result(ResultLabel::Eqsl), QStringLiteral("Confirmed: 0 QSO"));
        // An empty inbox still counts as a completed download, so the date moves just as in
        // realisticInbox.
        QCOMPARE(run->ui.eqslDownload.since, QDate(2024, 4, 1));
        QCOMPARE(run->registryValue("eQSLDate_Date").toString(), QStringLiteral("45383"));
    }

    void missingRegistryValueIsNotCreated() {
        auto run = newRun();
        run->clock.utc = NearMidnightUtc();
        // With the value gone, the run still moves the since date but does not create the value;
        // the LoTW value beside it stays as it was.
        run->removeRegistryValue("eQSLDate_Date");
        serve(EqslAccount());
        auto context = run->context();
        RunEqslDownload(context);
        QCOMPARE(run->ui.eqslDownload.since, QDate(2024, 4, 1));
        QVERIFY(!run->registryValue("eQSLDate_Date").isValid());
        QCOMPARE(run->registryValue("LotWDate_Date").toString(), QStringLiteral("45658"));
    }

    // A time that is no time ends the run: the error reaches the caller, the result line still
    // shows the count, rows marked before stay, and the since date stays.
    void conversionError_data() {
        QTest::addColumn<bool>("confirmationFirst");
        QTest::addColumn<QString>("result");
        QTest::newRow("after a confirmation") << true << "Confirmed: 1 QSO";
        QTest::newRow("before any confirmation") << false << "Confirmed: 0 QSO";
    }
    void conversionError() {
        QFETCH(bool, confirmationFirst);
        QFETCH(QString, result);
        auto run = newRun();
        const qint64 id =
            run->log.insert("Log_Main", {"K1ABC", "2026-03-01", "18:15:00", 14, "FT8"});
        const QByteArray good =
            "<CALL:5>K1ABC<QSO_DATE:8:D>20260301<TIME_ON:4>1815<BAND:3>20M<MODE:3>FT8 <EOR>\r\n";
        const QByteArray bad =
            "<CALL:5>K2BAD<QSO_DATE:8:D>20260301<TIME_ON:4>2460<BAND:3>20M<MODE:3>FT8 <EOR>\r\n";
        serve(EqslAccount(),
              {Served(inboxPage, PageLinking("../files/abc.adi")),
               Served("/files/abc.adi", confirmationFirst ? good + bad : bad + good)});

        auto context = run->context();
        QVERIFY_THROWS_EXCEPTION(Error, RunEqslDownload(context));

        QCOMPARE(run->ui.result(ResultLabel::Eqsl), result);
        QCOMPARE(run->log.field("Log_Main", id, "QSLReceQSLcc").toInt(),
                 confirmationFirst ? -1 : 0);
        QCOMPARE(run->ui.eqslDownload.since, QDate(2024, 1, 1));
        QCOMPARE(run->registryValue("eQSLDate_Date").toString(), QStringLiteral("45658"));
        // The run ends before the unmatched list would be written.
        QVERIFY(!QFile::exists(run->programFile("eQSLErrorList.txt")));
    }

    void noCredentials() {
        auto run = newRun();
        // With both login fields empty the run stops before any request and leaves the result line
        // empty.
        run->config.log.eqslUser.clear();
        run->config.log.eqslPassword.clear();
        serve(EqslAccount());
        auto context = run->context();
        RunEqslDownload(context);
        QCOMPARE(run->ui.messageTexts(),
                 QStringList{"Not eQSLcc login or eQSLcc password in Morvex_Log."});
        QVERIFY(simulator.requests().isEmpty());
        QVERIFY(run->ui.result(ResultLabel::Eqsl).isEmpty());
    }

    void ignoreList_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("created empty when missing") << false << QByteArray();
        QTest::newRow("an existing list opens unchanged")
            << true << QByteArray("XX1XX\r\nK1ABC\r\n");
    }
    void ignoreList() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        // OpenIgnoreList takes no arguments, so the path and the list of opened files are read
        // through this default-built run.
        WorkflowRun run;
        const QString path = run.programFile("ignore.txt");
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        OpenIgnoreList();
        QVERIFY(QFile::exists(path));
        // A missing list is created empty; an existing one keeps its bytes.
        QCOMPARE(FileBytes(path), content);
        QCOMPARE(run.opened, QStringList{path});
    }
};

int main(int argc, char* argv[]) {
    // The list of unmatched confirmations writes dates in the system's short format: pinned to
    // en_GB (dd/MM/yyyy) before Qt reads the locale.
    qputenv("LC_ALL", "en_GB.UTF-8");
    // Created after qputenv, because the comment above requires the locale to be set before Qt
    // reads it.
    QCoreApplication app(argc, argv);
    TestEqslDownload test;
    // QTest::qExec is used with a hand-written main instead of QTEST_MAIN so that the environment
    // variable is set first.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_eqsldownload.moc"
