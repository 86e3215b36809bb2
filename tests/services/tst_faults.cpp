// Every workflow that talks to a service, against every way the service or the connection can
// fail. Whatever the fault, the run ends in time with a message that says what failed, and
// nothing the service did not confirm is recorded: no QSO flag, no since date, no working file
// that passes for a good one.
#include "Simulator.h"
#include "WorkflowRun.h"
#include "services/ClubLogClient.h"
#include "services/HttpClient.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

using namespace qslsync;

namespace {

// These passwords must never appear in any shown text; serviceFails checks each one.
const QString lotwPassword = QStringLiteral("demo-lotw-pass");
const QString eqslPassword = QStringLiteral("demo-eqsl-pass");
const QString clubLogPassword = QStringLiteral("club pass");
// A stale report starting with this heading is written before each run. After a failed LoTW
// download the report file must no longer contain the heading.
const QString reportHeader = QStringLiteral("ARRL Logbook of the World Status Report");

// How the service fails. A fault rule applies to every request of the run.
struct Fault {
    // Rules go to the simulator, while the flags below change the run's addresses, trusted
    // certificates or passwords.
    QJsonArray rules;
    bool refused = false;   // nothing listens on the port
    bool silent = false;    // the port accepts and never speaks TLS
    bool untrusted = false; // the simulator's certificate authority is not trusted
    bool wrongLogin = false;
};

Fault FaultNamed(const QString& name) {
    Fault fault;
    // Each rule gets path "*" so it applies to every request the workflow makes.
    const auto rule = [&](QJsonObject object) {
        object.insert(QStringLiteral("path"), QStringLiteral("*"));
        fault.rules.append(object);
    };
    // A name not listed here returns a Fault with no rules and no flags.
    if (name == QLatin1String("connection refused"))
        fault.refused = true;
    else if (name == QLatin1String("accepted, no TLS"))
        fault.silent = true;
    else if (name == QLatin1String("no answer"))
        rule({{"delayMs", 20000}});
    else if (name == QLatin1String("closed mid-body"))
        rule({{"closeMidBody", true}});
    else if (name == QLatin1String("cut short"))
        rule({{"cutShort", true}});
    else if (name == QLatin1String("HTTP 500"))
        // The page of a failing upload handler may still carry the upload page's heading.
        rule({{"status", 500},
              {"body", "<html><title>Logbook File Upload</title>Internal Server Error</html>"}});
    else if (name == QLatin1String("HTTP 503"))
        rule({{"status", 503}, {"body", "Service Unavailable"}});
    else if (name == QLatin1String("untrusted certificate"))
        fault.untrusted = true;
    else if (name == QLatin1String("wrong login"))
        fault.wrongLogin = true;
    else if (name == QLatin1String("empty 200"))
        rule({{"status", 200}, {"body", ""}});
    return fault;
}

QString WorkflowName(TestedWorkflow workflow) {
    switch (workflow) {
    case TestedWorkflow::LotwUpload:
        return QStringLiteral("LoTW upload");
    case TestedWorkflow::LotwDownload:
        return QStringLiteral("LoTW download");
    case TestedWorkflow::EqslDownload:
        return QStringLiteral("eQSL download");
    case TestedWorkflow::ClubLogOnDemand:
        return QStringLiteral("Club Log upload");
    // The ignore list makes no requests, so it has no name here and is not among the tested
    // workflows.
    case TestedWorkflow::IgnoreList:
        break;
    }
    return {};
}

// The services as this test meets them.
QJsonObject SimulatorConfig() {
    // Each service holds one confirmation of K1ABC on 2024-03-15 at 12:00 on 20M FT8, matching the
    // QSO that serviceFails inserts. Any fault must therefore be what stops it being recorded.
    return QJsonObject{
        {"lotw", QJsonObject{{"login", "n0call"},
                             {"password", lotwPassword},
                             {"upload", QJsonObject{{"verdict", "accepted"}}},
                             {"confirmations",
                              QJsonArray{QJsonObject{{"CALL", "K1ABC"},
                                                     {"BAND", "20M"},
                                                     {"MODE", "FT8"},
                                                     {"QSO_DATE", "20240315"},
                                                     {"TIME_ON", "120000"},
                                                     {"APP_LoTW_RXQSL", "2024-03-20 10:00:00"}}}}}},
        {"eqsl", QJsonObject{{"username", "N0CALL"},
                             {"password", eqslPassword},
                             {"inbox", QJsonArray{QJsonObject{{"CALL", "K1ABC"},
                                                              {"QSO_DATE", "20240315"},
                                                              {"TIME_ON", "1200"},
                                                              {"BAND", "20M"},
                                                              {"MODE", "FT8"},
                                                              {"EQSL_QSLRDATE", "20240320"}}}}}},
        {"clublog", QJsonObject{{"email", "op@example.com"},
                                {"password", clubLogPassword},
                                {"callsign", "N0CALL"},
                                {"apiKey", "made-up-test-key"}}}};
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

    Simulator simulator{SimulatorConfig()};
    // Applied once for the whole class in initTestCase and restored in cleanupTestCase, so the
    // no-answer and no-TLS rows fail within seconds.
    SeamGuards shortTimeouts_;
    SeamGuards noRefusals_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText()));
        shortTimeouts_.replace(HttpClient::setTimeouts, HttpTimeouts{1500, 1500});
    }
    void cleanupTestCase() { shortTimeouts_.restore(); }
    // A wrong-login row makes Club Log refuse the details; emptying the refused list before each
    // row keeps that refusal from holding back later rows.
    void init() { noRefusals_.replace(SetRefusedClubLogAccounts, RefusedClubLogAccounts{}); }
    void cleanup() { noRefusals_.restore(); }

    void serviceFails_data() {
        QTest::addColumn<TestedWorkflow>("workflow");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");

        const QString refused = QStringLiteral("the server refused the connection");
        const QString noTls = QStringLiteral("the connection could not be made in time");
        const QString noAnswer = QStringLiteral("the server did not answer in time");
        const QString cut =
            QStringLiteral("the server closed the connection before the answer was complete");
        const QString tls = QStringLiteral("the secure connection could not be made");
        // Six transport faults give the same reason text for every workflow, paired with
        // commonSaid by index.
        const QStringList common{"connection refused", "accepted, no TLS", "no answer",
                                 "closed mid-body",    "cut short",        "untrusted certificate"};
        const QStringList commonSaid{refused, noTls, noAnswer, cut, cut, tls};

        const QList<std::pair<TestedWorkflow, QStringList>> particular{
            {TestedWorkflow::LotwUpload,
             {"HTTP status 500", "HTTP status 503", "Username/password incorrect",
              "LoTW sent an empty reply"}},
            {TestedWorkflow::LotwDownload,
             {"LoTW answered with HTTP status 500", "LoTW answered with HTTP status 503",
              "LoTW refused the user name or password",
              "The file does not appear to be an ARRL LoTW ADIF file."}},
            {TestedWorkflow::EqslDownload,
             {"eQSL did not send the inbox page (HTTP status 500)",
              "eQSL did not send the inbox page (HTTP status 503)",
              "No such Username/Password found", "eQSL answered without a link"}},
            // Club Log's only verdict is the status: 200 is success whatever the body. Its answer
            // to a failed upload is shown after "Error ".
            {TestedWorkflow::ClubLogOnDemand,
             {"Error <html><title>Logbook File Upload</title>Internal Server Error",
              "Error Service Unavailable", "Club Log refused these account details",
              "Upload to Clublog OK."}}};
        // Four answered faults are paired by index with each workflow's own texts in particular,
        // giving 10 rows for each of the 4 workflows.
        const QStringList answered{"HTTP 500", "HTTP 503", "wrong login", "empty 200"};
        for (const auto& [workflow, said] : particular) {
            const QString prefix = WorkflowName(workflow) + QStringLiteral(", ");
            for (int i = 0; i < common.size(); ++i)
                QTest::newRow(qPrintable(prefix + common[i]))
                    << workflow << common[i] << commonSaid[i];
            for (int i = 0; i < answered.size(); ++i)
                QTest::newRow(qPrintable(prefix + answered[i]))
                    << workflow << answered[i] << said[i];
        }
    }
    void serviceFails() {
        QFETCH(TestedWorkflow, workflow);
        QFETCH(QString, fault);
        QFETCH(QString, said);
        const Fault how = FaultNamed(fault);

        WorkflowRun run(simulator.settings());
        run.ui.upload = {BuiltProgram(QStringLiteral("faketqsl")), QStringLiteral("Home"), false,
                         false};
        run.ui.account = {QStringLiteral("op@example.com"), clubLogPassword,
                          QStringLiteral("N0CALL")};
        // Unsent for the upload, confirmed by both services for the downloads.
        const qint64 qso = run.log.insert(QStringLiteral("Log_Main"),
                                          {"K1ABC", "2024-03-15", "12:00:00", 14, "FT8"});
        const QString logsFolder = run.config.installPath + QStringLiteral("LoTW Logs/");
        const QString adifPath = logsFolder + QStringLiteral("LoTW_ADIF_20240301120000.adi");
        {
            QFile adif(adifPath);
            QVERIFY(adif.open(QIODevice::WriteOnly));
            adif.write("<EOH>\r\n<CALL:5>K1ABC<QSO_DATE:8>20240315<EOR>\r\n");
        }
        // Reports left by an earlier run must not pass for this one's.
        const QString reportPath =
            run.config.installPath + QStringLiteral("Download/lotwreport.adi");
        const QString inboxPath =
            run.config.installPath + QStringLiteral("Download/updateeQSLcc.adi");
        {
            QFile stale(reportPath);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write(reportHeader.toLatin1() + "\n<eoh>\n");
        }

        // Declared outside the if so it keeps listening for the whole run. It accepts TCP but
        // never starts TLS, so the handshake times out.
        QTcpServer silent;
        if (how.untrusted)
            run.services.caCertificates.clear();
        if (how.refused)
            run.services.lotw = run.services.eqsl = run.services.clubLog = ClosedAddress();
        if (how.silent) {
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            run.services.lotw = run.services.eqsl = run.services.clubLog =
                QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort());
        }
        if (how.wrongLogin) {
            run.config.log.lotwPassword = QStringLiteral("wrong lotw");
            run.config.log.eqslPassword = QStringLiteral("wrong eqsl");
            run.ui.account.password = QStringLiteral("wrong club");
        }
        simulator.serve({{"faults", how.rules}});

        const QStringList tables = run.allTables();
        const QString before = run.log.dump(tables);
        const QVariant lotwDateBefore = run.registryValue(QStringLiteral("LotWDate_Date"));
        const QVariant eqslDateBefore = run.registryValue(QStringLiteral("eQSLDate_Date"));
        // Both dates must exist beforehand; otherwise the unchanged checks below would pass
        // trivially.
        QVERIFY(lotwDateBefore.isValid() && eqslDateBefore.isValid());

        // The workflow must not end in an error string here; each failure has to reach the user
        // through the texts checked next.
        QCOMPARE(run.errorOf(workflow, adifPath), QString());

        // What was shown names the failure and holds no password.
        const QStringList shown = run.ui.messageTexts() + run.ui.clubLogInfo;
        const QString all = shown.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(said), qPrintable(all));
        for (const QString& secret : {lotwPassword, eqslPassword, clubLogPassword,
                                      run.config.log.lotwPassword, run.config.log.eqslPassword})
            QVERIFY2(!all.contains(secret), qPrintable(all));

        // Nothing recorded that the service did not confirm.
        QCOMPARE(run.log.dump(tables), before);
        QCOMPARE(run.log.field(QStringLiteral("Log_Main"), qso, QStringLiteral("LOTWSent")).toInt(),
                 0);
        QCOMPARE(run.ui.lotwDownload.since, QDate(2024, 1, 1));
        QCOMPARE(run.ui.eqslDownload.since, QDate(2024, 1, 1));
        QCOMPARE(run.registryValue(QStringLiteral("LotWDate_Date")), lotwDateBefore);
        QCOMPARE(run.registryValue(QStringLiteral("eQSLDate_Date")), eqslDateBefore);
        // The check applies only to the LoTW download; other workflows never touch the stale
        // report.
        QVERIFY(!FileBytes(reportPath).contains(reportHeader.toLatin1()) ||
                workflow != TestedWorkflow::LotwDownload);
        QVERIFY(!QFile::exists(inboxPath));
        // No row may show an upload result, not even the LoTW upload.
        QCOMPARE(run.ui.result(ResultLabel::LotwUpload), QString());
        if (workflow == TestedWorkflow::LotwDownload)
            QCOMPARE(run.ui.result(ResultLabel::LotwDownload), QStringLiteral("Confirmed: 0 QSO"));
        if (workflow == TestedWorkflow::EqslDownload)
            QCOMPARE(run.ui.result(ResultLabel::Eqsl), QStringLiteral("Confirmed: 0 QSO"));
        if (workflow == TestedWorkflow::LotwUpload) {
            // The working files of the failed upload are removed, not left as if sent.
            QCOMPARE(QDir(logsFolder).entryList({QStringLiteral("*.tq8")}, QDir::Files),
                     QStringList());
        }
        if (workflow == TestedWorkflow::ClubLogOnDemand)
            QCOMPARE(run.ui.clubLogClosed, 1);
    }

    // A certificate the client does not trust fails every request, also when the server would
    // have answered: the client never falls back to an unchecked connection.
    void untrustedCertificateIsNeverAccepted() {
        simulator.serve({{"faults", QJsonArray()}});
        // Default settings trust only the usual authorities, not the simulator's.
        ServiceSettings settings;
        const HttpAnswer answer =
            HttpClient(settings).get(simulator.url(QStringLiteral("/lotwuser/lotwreport.adi")));
        QVERIFY(!answer.arrived);
        // The failure text starts with the handshake reason, and no status or body is reported.
        QVERIFY2(
            answer.failure.startsWith(QLatin1String("the secure connection could not be made")),
            qPrintable(answer.failure));
        QVERIFY(answer.body.isEmpty());
        QCOMPARE(answer.status, 0);
        // The handshake fails before any HTTP request exists, so the simulator records none.
        QCOMPARE(simulator.requests().size(), 0);
    }
};

// Builds a QCoreApplication without a GUI and runs every private slot, including all 40 rows of
// serviceFails.
QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
