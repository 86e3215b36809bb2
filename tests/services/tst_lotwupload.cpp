/*
 * Drives RunLotwUpload end to end against a local Simulator that answers for LoTW and Club Log,
 * with the built program faketqsl as TrustedQSL. Environment variables steer faketqsl's behaviour.
 * init builds a fresh WorkflowRun per test over a 36-QSO log with 12 unsent and loads the startup
 * configuration. It also resets the simulator's LoTW verdict and faults and makes no Club Log
 * account refused; cleanup undoes the latter and drops the run. Each test runs one upload and
 * checks the unsent keys, the ui messages and result label, the files left in the LoTW Logs
 * folder, the host's clicks and the recorded requests.
 */
#include "Simulator.h"
#include "WorkflowRun.h"
#include "core/Error.h"
#include "services/ClubLogClient.h"
#include "services/LotwUpload.h"
#include "services/Startup.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

using namespace qslsync;

namespace {

// The QSO table init expects the loaded configuration to name. Its unsent keys show what a run
// marked as sent.
const QString table = QStringLiteral("Log_Main");
const QString lotwLogin = QStringLiteral("n0call");
// The password the simulator expects by default. A stopped run's error must never contain it.
const QString lotwPassword = QStringLiteral("demo-lotw-pass");
const QString clubLogKey = QStringLiteral("fedcba9876543210-made-up-test-key");

// Builds the simulator's lotw section: the account it checks and the verdict and message its
// upload page reports. Passing another password lets a test match the account it set itself.
QJsonObject lotwSection(const QString& verdict, const QString& password = lotwPassword,
                        const QString& message = QStringLiteral("File queued for processing")) {
    return {{QStringLiteral("login"), lotwLogin},
            {QStringLiteral("password"), password},
            {QStringLiteral("upload"), QJsonObject{{QStringLiteral("verdict"), verdict},
                                                   {QStringLiteral("message"), message}}}};
}

} // namespace

class TestLotwUpload : public QObject {
    Q_OBJECT

    std::unique_ptr<Simulator> simulator_;
    // Recreated in init for each test, so the log, ui, host and working folder never carry over
    // between tests.
    std::unique_ptr<WorkflowRun> run_;
    // Log_Main's unsent keys as init finds them, before any upload. Tests compare against this
    // list to show that nothing was marked.
    QVariantList unsentBefore_;
    // Holds the replacement of SetRefusedClubLogAccounts made in init until cleanup restores it.
    SeamGuards noRefusals_;

    // A non-empty address replaces the LoTW service address on the run before the context is
    // built. connectionRefusedStillRunsClubLog uses this to point the upload at ClosedAddress().
    WorkflowContext context(const QString& lotwAddress = {}) {
        if (!lotwAddress.isEmpty())
            run_->services.lotw = lotwAddress;
        return run_->context();
    }

    // installPath is joined as it is, so it must carry its own trailing separator.
    QString logsFolder() const { return run_->config.installPath + QStringLiteral("LoTW Logs/"); }
    QStringList workingFiles() const {
        // Sorted by name, the .adi file comes before the .tq8 file of the same stem. Tests rely on
        // this when they take files[0] and files[1].
        return QDir(logsFolder()).entryList(QDir::Files, QDir::Name);
    }
    QJsonArray lotwUploads() const {
        return RequestsTo(simulator_->requests(), QStringLiteral("/lotwuser/upload"));
    }
    QJsonArray clubLogUploads() const {
        return RequestsTo(simulator_->requests(), QStringLiteral("/putlogs.php"));
    }

    // The run must end with an error that names the signed file; nothing else may happen. The
    // error's message goes to shown when given.
    void expectStoppedBeforeUpload(const QStringList& fragments, QString* shown = nullptr) {
        WorkflowContext run = context();
        try {
            RunLotwUpload(run);
            // Reached only if RunLotwUpload returns normally. A missing signed file must instead
            // be raised as Error.
            QFAIL("the run went on without a signed file");
        } catch (const Error& error) {
            const QString message = error.message();
            if (shown)
                *shown = message;
            for (const QString& fragment : fragments)
                QVERIFY2(message.contains(fragment, Qt::CaseInsensitive), qPrintable(message));
            // The message must name the signed file it looked for: LoTW_ADIF_, 14 digits and .tq8.
            QVERIFY2(
                message.contains(QRegularExpression(QStringLiteral("LoTW_ADIF_\\d{14}\\.tq8"))),
                qPrintable(message));
            QVERIFY(!message.contains(lotwPassword));
        }
        // Only the exported .adi file is left. Nothing is marked, the host is not clicked, no
        // upload is sent and no message box appears, since the failure is reported by the thrown
        // Error.
        const QStringList files = workingFiles();
        QCOMPARE(files.size(), 1);
        QVERIFY(files[0].endsWith(QLatin1String(".adi")));
        QCOMPARE(run_->log.unsentKeys(table), unsentBefore_);
        QCOMPARE(run_->host.clicks, 0);
        QCOMPARE(lotwUploads().size(), 0);
        QVERIFY(run_->ui.messages.isEmpty());
    }

private Q_SLOTS:
    // One simulator serves all tests. init resets what a test may change through serve, and tests
    // change it further with configure.
    void initTestCase() {
        simulator_ = std::make_unique<Simulator>(
            QJsonObject{{QStringLiteral("lotw"), lotwSection(QStringLiteral("accepted"))},
                        {QStringLiteral("clublog"),
                         QJsonObject{{QStringLiteral("apiKey"), clubLogKey},
                                     {QStringLiteral("email"), QStringLiteral("op@example.com")},
                                     {QStringLiteral("password"), QStringLiteral("app pass")},
                                     {QStringLiteral("callsign"), QStringLiteral("N0CALL")}}}});
        // Without a running simulator every later request would fail, so its error text is shown
        // here.
        QVERIFY2(simulator_->isRunning(), qPrintable(simulator_->errorText()));
    }
    void cleanupTestCase() { simulator_.reset(); }

    void init() {
        // 36 QSOs a log, the last third unsent: twelve to upload. The host configuration as the
        // window loads it, frequency formats included.
        run_ = std::make_unique<WorkflowRun>(simulator_->settings(), 36);
        // LoadStartup fills run_->config as the window would, so the table name and frequency
        // formats come from the host's own configuration.
        const StartupValues startup = LoadStartup(run_->config, run_->database);
        QVERIFY2(startup.error.isEmpty(), qPrintable(startup.error));
        QCOMPARE(run_->config.log.qsoTable, table);
        unsentBefore_ = run_->log.unsentKeys(table);
        // 36 QSOs with the last third unsent gives 12.
        QCOMPARE(unsentBefore_.size(), 12);

        // faketqsl is used at the Home location. The two flags start false; tests turn on
        // keepFiles and clubLogWithLotw by name.
        run_->ui.upload = {BuiltProgram(QStringLiteral("faketqsl")), QStringLiteral("Home"), false,
                           false};
        run_->ui.account = {QStringLiteral("op@example.com"), QStringLiteral("app pass"),
                            QStringLiteral("N0CALL")};
        // Sets the LoTW section back to accepted and clears any faults a previous test configured.
        QVERIFY(simulator_->serve({{QStringLiteral("lotw"), lotwSection("accepted")},
                                   {QStringLiteral("faults"), QJsonArray()}}));
        // An empty refused list lets the Club Log step upload whenever it is on.
        noRefusals_.replace(SetRefusedClubLogAccounts, RefusedClubLogAccounts{});
    }
    void cleanup() {
        // cleanup runs even after a failed test, so the seam and the run never leak into the next
        // one.
        noRefusals_.restore();
        run_.reset();
    }

    // With every QSO set to -1 nothing is unsent. The run only shows an information box: no file,
    // no host click, no request.
    void nothingToSend() {
        run_->log.exec(QStringLiteral("UPDATE Log_Main SET LOTWSent = -1"));
        WorkflowContext run = context();
        RunLotwUpload(run);
        QCOMPARE(run_->ui.messageTexts(), QStringList{"No QSO to send."});
        QCOMPARE(run_->ui.messages[0].icon, MessageIcon::Information);
        QCOMPARE(workingFiles(), QStringList());
        QCOMPARE(run_->host.clicks, 0);
        QCOMPARE(simulator_->requests().size(), 0);
    }

    void accepted_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("working files deleted") << false;
        QTest::newRow("working files kept") << true;
    }
    // Success marks all 12 Log_Main QSOs sent and leaves Log_Portable's unsent ones alone. It
    // sends the account in the query and, with the Club Log step off, makes no Club Log upload.
    void accepted() {
        QFETCH(bool, keep);
        run_->ui.upload.keepFiles = keep;
        const QVariantList otherLogBefore = run_->log.unsentKeys(QStringLiteral("Log_Portable"));
        WorkflowContext run = context();
        RunLotwUpload(run);

        QCOMPARE(run_->log.unsentKeys(table), QVariantList());
        QCOMPARE(run_->log.unsentKeys(QStringLiteral("Log_Portable")), otherLogBefore);
        QCOMPARE(run_->ui.result(ResultLabel::LotwUpload),
                 QStringLiteral("Uploading was successful ! QSO:12"));
        QCOMPARE(run_->ui.messageTexts(), QStringList());
        QCOMPARE(run_->ui.progress.first(), 0);
        QCOMPARE(run_->ui.progress.last(), 100);
        // Four host clicks on a run that reaches the upload; the stopped runs expect none.
        QCOMPARE(run_->host.clicks, 4);
        const QJsonArray uploads = lotwUploads();
        QCOMPARE(uploads.size(), 1);
        const QJsonObject query = uploads[0][QStringLiteral("query")].toObject();
        QCOMPARE(query[QStringLiteral("login")].toString(), lotwLogin);
        QCOMPARE(query[QStringLiteral("password")].toString(), lotwPassword);
        QCOMPARE(clubLogUploads().size(), 0);

        const QStringList files = workingFiles();
        // Without keepFiles both working files are deleted after a successful upload.
        if (!keep) {
            QCOMPARE(files, QStringList());
            return;
        }
        QCOMPARE(files.size(), 2);
        QVERIFY(files[0].endsWith(QLatin1String(".adi")) &&
                files[1].endsWith(QLatin1String(".tq8")));
        // The upload is the signed file on disk, byte for byte, named by its full path in the
        // system's form.
        QFile signedFile(logsFolder() + files[1]);
        QVERIFY(signedFile.open(QIODevice::ReadOnly));
        const QByteArray signedBytes = signedFile.readAll();
        QVERIFY(signedBytes.startsWith("\x1f\x8b"));
        QCOMPARE(PartData(uploads[0], "upfile"), signedBytes);
        QCOMPARE(PartNamed(uploads[0], "upfile")[QStringLiteral("filename")].toString(),
                 QDir::toNativeSeparators(logsFolder() + files[1]));
        QFile adif(logsFolder() + files[0]);
        QVERIFY(adif.open(QIODevice::ReadOnly));
        // The ADIF export holds one record per unsent QSO, so there are 12 <EOR> tags.
        // Upper-casing first counts tags in either case.
        QCOMPARE(adif.readAll().toUpper().count("<EOR>"), 12);
    }

    // A rejection is never taken for success, whatever the page's heading, and says why.
    void rejected_data() {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("clubLog");
        QTest::newRow("files deleted, Club Log step") << false << true;
        QTest::newRow("files kept") << true << false;
    }
    // A rejection leaves every QSO unsent, sets no result and shows one warning with LoTW's own
    // message. It still runs the Club Log step when that is on, and the working files follow
    // keepFiles as on success.
    void rejected() {
        QFETCH(bool, keep);
        QFETCH(bool, clubLog);
        // The message is one the default page never carries, so finding it in the warning shows
        // that the reason came from this reply.
        QVERIFY(simulator_->configure(
            {{QStringLiteral("lotw"), lotwSection(QStringLiteral("rejected"), lotwPassword,
                                                  QStringLiteral("Duplicate file refused"))}}));
        run_->ui.upload.keepFiles = keep;
        run_->ui.upload.clubLogWithLotw = clubLog;
        WorkflowContext run = context();
        RunLotwUpload(run);

        QCOMPARE(run_->log.unsentKeys(table), unsentBefore_);
        QCOMPARE(run_->ui.result(ResultLabel::LotwUpload), QString());
        QCOMPARE(run_->ui.messages.size(), 1);
        QCOMPARE(run_->ui.messages[0].icon, MessageIcon::Warning);
        QVERIFY2(run_->ui.messages[0].text.contains(QLatin1String("Duplicate file refused")),
                 qPrintable(run_->ui.messages[0].text));
        QCOMPARE(workingFiles().size(), keep ? 2 : 0);
        QCOMPARE(clubLogUploads().size(), clubLog ? 1 : 0);
        QCOMPARE(run_->host.clicks, 4);
    }

    // A refused connection becomes an error box, yet the Club Log step still uploads the exported
    // ADIF file under its own name. The working files are still deleted and the host still gets
    // its four clicks.
    void connectionRefusedStillRunsClubLog() {
        run_->ui.upload.clubLogWithLotw = true;
        WorkflowContext run = context(ClosedAddress());
        RunLotwUpload(run);

        QCOMPARE(run_->ui.messages.size(), 1);
        QCOMPARE(run_->ui.messages[0].icon, MessageIcon::Error);
        // The text must start with the fixed wording and a numeric error, then continue on the
        // next line with a non-blank reason.
        QVERIFY2(QRegularExpression(QStringLiteral("^File was rejected with this Error:\\d+\\n\\S"))
                     .match(run_->ui.messages[0].text)
                     .hasMatch(),
                 qPrintable(run_->ui.messages[0].text));
        QCOMPARE(run_->log.unsentKeys(table), unsentBefore_);
        const QJsonArray clubLog = clubLogUploads();
        QCOMPARE(clubLog.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^LoTW_ADIF_\\d{14}\\.adi$"))
                    .match(PartNamed(clubLog[0], "file")[QStringLiteral("filename")].toString())
                    .hasMatch());
        QCOMPARE(run_->ui.clubLogInfo, QStringList{"Upload to Clublog OK."});
        QCOMPARE(workingFiles(), QStringList());
        QCOMPARE(run_->host.clicks, 4);
    }

    // Without the signed file the run stops: the ADIF file stays, nothing is sent or marked,
    // the host is not refreshed, and the message says what TrustedQSL did.
    void trustedQslDidNotSign_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QStringList>("fragments");
        // An empty program keeps faketqsl from init. The environment column is NAME=value, set for
        // the test's span. Fragments must all appear in the error, case-insensitively.
        QTest::newRow("wrong TrustedQSL path")
            << "/nonexistent/tqsl"
            << "Home" << QByteArray()
            << QStringList{"could not be started", "/nonexistent/tqsl", "is kept"};
        QTest::newRow("no certificate") << ""
                                        << "Home" << QByteArray("FAKETQSL_EXIT=4")
                                        << QStringList{"exit status 4", "certificate"};
        QTest::newRow("every QSO left out") << ""
                                            << "Home" << QByteArray("FAKETQSL_LEAVE_OUT=*")
                                            << QStringList{"exit status 8", "no QSOs"};
        // The location written in lower case still passes the location check. The run stops only
        // because exit status 0 produced no signed file.
        QTest::newRow("success claimed, nothing written")
            << ""
            << "home" << QByteArray("FAKETQSL_NOWRITE=1") << QStringList{"exit status 0"};
    }
    void trustedQslDidNotSign() {
        QFETCH(QString, program);
        QFETCH(QString, location);
        QFETCH(QByteArray, environment);
        QFETCH(QStringList, fragments);
        if (!program.isEmpty())
            run_->ui.upload.trustedQslPath = program;
        run_->ui.upload.location = location;
        run_->ui.upload.clubLogWithLotw = true;
        // The guard lives until the test ends, so the variable holds for the whole run and is
        // undone afterwards.
        std::optional<SeamGuard> fakeTqsl;
        if (!environment.isEmpty())
            fakeTqsl.emplace(EnvironmentVariable(environment.split('=')[0]),
                             environment.split('=')[1]);
        expectStoppedBeforeUpload(fragments);
        // Club Log is on, yet nothing reaches it because the run stopped before the upload step.
        QCOMPARE(clubLogUploads().size(), 0);
    }

    // A location TrustedQSL does not know (the box's initial text, say) is named, with the
    // locations it knows, before anything is exported or TrustedQSL is started.
    void unknownStationLocation_data() {
        QTest::addColumn<QString>("location");
        QTest::newRow("no such location") << "Nowhere";
        QTest::newRow("the box's initial text") << "edLocation";
        QTest::newRow("empty") << "";
    }
    void unknownStationLocation() {
        QFETCH(QString, location);
        run_->ui.upload.location = location;
        QTemporaryDir dir;
        const QString argumentsFile = dir.filePath(QStringLiteral("arguments"));
        // The arguments file is checked afterwards to show the program was never started.
        const SeamGuard recordArguments(EnvironmentVariable("FAKETQSL_ARGS_FILE"),
                                        QFile::encodeName(argumentsFile));
        WorkflowContext run = context();
        RunLotwUpload(run);

        QCOMPARE(run_->ui.messages.size(), 1);
        QCOMPARE(run_->ui.messages[0].icon, MessageIcon::Warning);
        const QString message = run_->ui.messages[0].text;
        // The message quotes the given location, even an empty one as "", together with the
        // locations TrustedQSL knows, Home and Portable.
        QVERIFY2(message.contains(QStringLiteral("\"%1\"").arg(location)) &&
                     message.contains(QLatin1String("\"Home\"")) &&
                     message.contains(QLatin1String("\"Portable\"")),
                 qPrintable(message));
        // No working file and no arguments file: the location check comes before the export and
        // before TrustedQSL is started.
        QCOMPARE(workingFiles(), QStringList());
        QVERIFY(!QFile::exists(argumentsFile));
        QCOMPARE(run_->log.unsentKeys(table), unsentBefore_);
        QCOMPARE(simulator_->requests().size(), 0);
        QCOMPARE(run_->host.clicks, 0);
    }

    // TrustedQSL leaves QSOs out (already uploaded, or outside the certificate's dates) and
    // ends with 9: the signed file holds the others, and exactly those are uploaded and marked.
    // The ones left out are listed with TrustedQSL's own words and stay unsent.
    void someQsosLeftOut() {
        run_->ui.upload.keepFiles = true;
        // Two calls of the export, with every unsent QSO of theirs.
        QSqlQuery calls(QSqlDatabase::database(QStringLiteral("qslsync-log")));
        QStringList leftOutCalls;
        // The first and eighth unsent QSOs supply two calls. Every unsent QSO with either call is
        // then expected to be left out.
        for (const QVariant& key : {unsentBefore_[0], unsentBefore_[7]}) {
            QVERIFY(calls.exec(QStringLiteral("SELECT Callsign FROM Log_Main WHERE ID = %1")
                                   .arg(key.toLongLong())) &&
                    calls.next());
            leftOutCalls << calls.value(0).toString();
        }
        QVariantList leftOut;
        QVERIFY(calls.exec(QStringLiteral("SELECT ID FROM Log_Main WHERE LOTWSent = 0 AND "
                                          "Callsign IN ('%1') ORDER BY ID")
                               .arg(leftOutCalls.join(QStringLiteral("','")))));
        while (calls.next())
            leftOut << calls.value(0).toLongLong();
        // At least the two picked and fewer than all 12, so the run both signs some QSOs and
        // leaves some out.
        QVERIFY(leftOut.size() >= 2 && leftOut.size() < unsentBefore_.size());
        // The calls are passed comma-separated for faketqsl to leave out.
        const SeamGuard leaveOut(EnvironmentVariable("FAKETQSL_LEAVE_OUT"),
                                 leftOutCalls.join(QLatin1Char(',')).toUtf8());
        WorkflowContext run = context();
        RunLotwUpload(run);

        QCOMPARE(run_->log.unsentKeys(table), leftOut);
        // For example, with 3 left out, 9 are uploaded and the result reads QSO:9.
        const int uploaded = int(unsentBefore_.size() - leftOut.size());
        QCOMPARE(run_->ui.result(ResultLabel::LotwUpload),
                 QStringLiteral("Uploading was successful ! QSO:%1").arg(uploaded));
        QCOMPARE(lotwUploads().size(), 1);
        QCOMPARE(run_->ui.messages.size(), 1);
        QCOMPARE(run_->ui.messages[0].icon, MessageIcon::Warning);
        const QString message = run_->ui.messages[0].text;
        for (const QString& call : leftOutCalls)
            QVERIFY2(message.contains(call), qPrintable(message));
        // The warning counts the left-out QSOs against the 12 and quotes the final status with its
        // code 9. It also carries TrustedQSL's Duplicate QSO wording.
        QVERIFY2(message.contains(QStringLiteral("%1 of the 12").arg(leftOut.size())) &&
                     message.contains(QLatin1String("Final Status:")) &&
                     message.contains(QLatin1String("(9)")) &&
                     message.contains(QLatin1String("Duplicate QSO")),
                 qPrintable(message));
        // The upload is TrustedQSL's signed file, which holds only the signed QSOs.
        const QStringList files = workingFiles();
        QCOMPARE(files.size(), 2);
        QFile signedFile(logsFolder() + files[1]);
        QVERIFY(signedFile.open(QIODevice::ReadOnly));
        QCOMPARE(PartData(lotwUploads()[0], "upfile"), signedFile.readAll());
    }

    // Only what was exported is marked: a QSO the host logger saves during the upload waits
    // for the next one.
    void qsoLoggedDuringUploadStaysUnsent() {
        // A 300 ms delay on the upload path keeps the request open while the 5 ms timer fires
        // between signing and marking.
        QVERIFY(simulator_->configure(
            {{QStringLiteral("faults"),
              QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/lotwuser/upload")},
                                     {QStringLiteral("delayMs"), 300}}}}}));
        qint64 newKey = 0;
        QTimer logger;
        logger.setInterval(5);
        // Once TrustedQSL has signed, the next timer tick runs while the upload is under way.
        connect(&logger, &QTimer::timeout, this, [&] {
            // newKey allows a single insert. The .tq8 file's appearance marks the point after
            // signing and before marking.
            if (newKey == 0 && QDir(logsFolder()).entryList({QStringLiteral("*.tq8")}).size() == 1)
                newKey = run_->log.insert(table, {"DL1NEW", "2024-03-01", "12:00:00", 14, "FT8"});
        });
        logger.start();
        WorkflowContext run = context();
        RunLotwUpload(run);
        logger.stop();

        QVERIFY(newKey > 0);
        // Only the new QSO is unsent afterwards. It was added after the export, so it is not among
        // the 12 that were marked.
        QCOMPARE(run_->log.unsentKeys(table), QVariantList{newKey});
        QCOMPARE(run_->ui.result(ResultLabel::LotwUpload),
                 QStringLiteral("Uploading was successful ! QSO:12"));
    }

    // The account goes in the query percent-encoded, and an empty one is still sent.
    void accountInTheQuery_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << ""
                               << ""
                               << "login=&password=" << false;
        // Each reserved character is percent-encoded: & as %26, + as %2B, = as %3D, the blank as
        // %20, # as %23 and % as %25.
        QTest::newRow("characters that would change the query")
            << "n0call"
            << "p&ss+w=rd #1%"
            << "login=n0call&password=p%26ss%2Bw%3Drd%20%231%25" << true;
    }
    void accountInTheQuery() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, query);
        QFETCH(bool, accepted);
        run_->config.log.lotwUser = login;
        run_->config.log.lotwPassword = password;
        // The simulator expects login n0call. The empty row sends an empty login, so LoTW answers
        // Username/password incorrect and nothing is marked.
        QVERIFY(simulator_->configure(
            {{QStringLiteral("lotw"), lotwSection(QStringLiteral("accepted"), password)}}));
        WorkflowContext run = context();
        RunLotwUpload(run);

        const QJsonArray uploads = lotwUploads();
        QCOMPARE(uploads.size(), 1);
        // Even empty values keep both keys, so the target ends in login=&password=.
        QCOMPARE(uploads[0][QStringLiteral("target")].toString(),
                 QStringLiteral("/lotwuser/upload?") + query);
        QCOMPARE(run_->log.unsentKeys(table).isEmpty(), accepted);
        if (!accepted) {
            QCOMPARE(run_->ui.messages.size(), 1);
            QVERIFY2(
                run_->ui.messages[0].text.contains(QLatin1String("Username/password incorrect")),
                qPrintable(run_->ui.messages[0].text));
        }
    }

    // Debian's TrustedQSL takes our command line and, without a callsign certificate, signs
    // nothing: the run ends with the clear message.
    void realTrustedQslWithoutCertificate() {
#ifdef Q_OS_WIN
        QSKIP("Debian's TrustedQSL is a Linux program");
#endif
        // The wrapper runs /usr/bin/tqsl under xvfb-run when that exists, so it gets a display.
        // The script is made executable by its owner only.
        const QString tqsl = QStringLiteral("/usr/bin/tqsl");
        if (!QFile::exists(tqsl))
            QSKIP("TrustedQSL (package trustedqsl) is not installed");
        // TrustedQSL is a wxWidgets program that needs a display even in batch mode.
        QTemporaryDir scripts;
        const QString wrapper = scripts.filePath(QStringLiteral("tqsl"));
        QFile script(wrapper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QFile::exists(QStringLiteral("/usr/bin/xvfb-run"))
                         ? "#!/bin/sh\nexec xvfb-run -a /usr/bin/tqsl \"$@\"\n"
                         : "#!/bin/sh\nexec /usr/bin/tqsl \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        run_->ui.upload.trustedQslPath = wrapper;

        QString message;
        // message receives the error text for the exit-status check below.
        expectStoppedBeforeUpload(
            {QStringLiteral("TrustedQSL ended with exit status"), QStringLiteral("is kept")},
            &message);
        // 10 would mean that TrustedQSL did not understand the command line.
        QVERIFY2(message.contains(QLatin1String("exit status 4:")) ||
                     message.contains(QLatin1String("exit status 8:")),
                 qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(TestLotwUpload)
#include "tst_lotwupload.moc"
