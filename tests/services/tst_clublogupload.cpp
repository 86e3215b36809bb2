/*
 * Tests the Club Log upload service against a local simulator in two forms: the on-demand upload
 * of a chosen file, and the upload step that follows a LoTW export. One simulator serves the whole
 * class. Each test gets a fresh WorkflowRun and a newly written ADIF export in init, and
 * answerNextWith can inject a one-shot fault before a run. The checks cover the lines shown in the
 * info window, the multipart fields that reach /putlogs.php, whether a Clublog_ADIF.adi copy is
 * left behind, and whether account details refused with a 403 are held back for the rest of the
 * run. noRefusals_ empties the refused-account list before each test and restores it after, so a
 * refusal in one test cannot hold back uploads in the next.
 */
#include "Simulator.h"
#include "WorkflowRun.h"
#include "core/Error.h"
#include "hostlog/LogDatabase.h"
#include "services/ClubLogClient.h"
#include "services/ClubLogUpload.h"
#include "services/WorkflowContext.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qslsync;

namespace {

// The simulator is configured with this key in initTestCase, and accountFieldsAsSent checks that
// it arrives unchanged in the "api" part.
const QString apiKey = QStringLiteral("0123456789abcdef-made-up-test-key");
// These are the details the simulator accepts. init types them into the UI for every test, and
// refusedDetailsAreNotSentAgain derives a wrong password from them.
const ClubLogAccount goodAccount{QStringLiteral("op@example.com"), QStringLiteral("app pass"),
                                 QStringLiteral("N0CALL")};
// An exported file as the LoTW step gets it: ANSI text, CR LF after every line.
const QByteArray adifText = "Test export<EOH>\r\n<CALL:5>K1ABC<QSO_DATE:8>20240301<EOR>\r\n";

// Builds the simulator's "clublog" section from the same key and account the tests send, so a run
// with default details is accepted.
QJsonObject clubLogSection() {
    return {{QStringLiteral("apiKey"), apiKey},
            {QStringLiteral("email"), goodAccount.email},
            {QStringLiteral("password"), goodAccount.password},
            {QStringLiteral("callsign"), goodAccount.callsign}};
}

} // namespace

// Registers ClubLogAccount with Qt's meta-type system so a QTest data column can hold it in
// accountFieldsAsSent_data.
Q_DECLARE_METATYPE(qslsync::ClubLogAccount)

class TestClubLogUpload : public QObject {
    Q_OBJECT

    std::unique_ptr<Simulator> simulator_;
    // Recreated in init and dropped in cleanup, so each test starts with its own install folder,
    // log and UI counters.
    std::unique_ptr<WorkflowRun> run_;
    QString adifPath_;
    // Holds the refused-account list that init replaces with an empty one; restore in cleanup puts
    // back whatever list was there before.
    SeamGuards noRefusals_;

    // An empty address keeps the run's own service address. A non-empty one, such as
    // ClosedAddress(), points Club Log there before the context is built.
    WorkflowContext context(const QString& clubLogAddress = {}) {
        if (!clubLogAddress.isEmpty())
            run_->services.clubLog = clubLogAddress;
        return run_->context();
    }

    // Keeps only the simulator's recorded requests for the upload path, so a count of 1 means
    // exactly one upload reached the server.
    QJsonArray uploadsReceived() const {
        return RequestsTo(simulator_->requests(), QStringLiteral("/putlogs.php"));
    }

    // This is the copy that a failed LoTW-step upload keeps beside the export; the tests expect it
    // only after such a failure.
    QString clubLogCopy() const {
        return run_->config.installPath + QStringLiteral("LoTW Logs/Clublog_ADIF.adi");
    }

    // A 403 or another status with this body for the next Club Log request only.
    void answerNextWith(int status, const QString& body) {
        // The rule has times 1, so only the next upload gets this answer and the one after it gets
        // the normal answer; otherFailuresAreRetried depends on this.
        QVERIFY(simulator_->configure(
            {{QStringLiteral("faults"),
              QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/putlogs.php")},
                                     {QStringLiteral("times"), 1},
                                     {QStringLiteral("status"), status},
                                     {QStringLiteral("body"), body}}}}}));
    }

private Q_SLOTS:
    // A single simulator is started for all tests. If it failed to start, QVERIFY2 prints its
    // error text and the class stops at once.
    void initTestCase() {
        simulator_ =
            std::make_unique<Simulator>(QJsonObject{{QStringLiteral("clublog"), clubLogSection()}});
        QVERIFY2(simulator_->isRunning(), qPrintable(simulator_->errorText()));
    }
    void cleanupTestCase() { simulator_.reset(); }

    void init() {
        run_ = std::make_unique<WorkflowRun>(simulator_->settings(), 4);
        run_->ui.account = goodAccount;
        adifPath_ =
            run_->config.installPath + QStringLiteral("LoTW Logs/LoTW_ADIF_20240301120000.adi");
        QFile file(adifPath_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(adifText);
        file.close();
        // Clears any fault rule an earlier test injected but never used up, so each test starts
        // with normal answers.
        QVERIFY(simulator_->serve({{QStringLiteral("faults"), QJsonArray()}}));
        noRefusals_.replace(SetRefusedClubLogAccounts, RefusedClubLogAccounts{});
    }
    void cleanup() {
        noRefusals_.restore();
        run_.reset();
    }

    // What the on-demand upload shows for each answer; only the status decides.
    void onDemandOutcome_data() {
        // There are three rows. A 200 shows OK even when the body reads like an error. A 500 shows
        // "Error " plus the body, with its trailing newline dropped and its inner newline turned
        // into CR LF. No connection shows the bare "Error " line, then the reason on a second
        // line.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("200 with a body that sounds like an error")
            << 200 << "Error: upload denied" << QStringList{"Upload to Clublog OK."};
        QTest::newRow("500: the body's lines") << 500 << "Internal error\nTry later\n"
                                               << QStringList{"Error Internal error\r\nTry later"};
        QTest::newRow("no response: the bare word, then why")
            << 0 << ""
            << QStringList{"Error ", "Club Log could not be reached: the server refused the "
                                     "connection."};
    }
    void onDemandOutcome() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QStringList, lines);
        if (status != 0)
            answerNextWith(status, body);
        WorkflowContext run = context(status == 0 ? ClosedAddress() : QString());
        RunClubLogOnDemand(run, adifPath_);
        QCOMPARE(run_->ui.clubLogInfo, lines);
        // The window is opened and closed exactly once, whichever answer came.
        QCOMPARE(run_->ui.clubLogOpened, 1);
        QCOMPARE(run_->ui.clubLogClosed, 1);
        // The on-demand upload never leaves a Clublog copy, not even on failure; only the LoTW
        // step does.
        QVERIFY(!QFile::exists(clubLogCopy()));
    }

    // Characters below 33 around the account fields are not sent, blanks inside are; empty
    // fields still go out, with the application key.
    void accountFieldsAsSent_data() {
        QTest::addColumn<ClubLogAccount>("typed");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("blanks and control characters around")
            << ClubLogAccount{" \top@example.com  ", "  app pass\r\n", QString("\x01N0CALL ")}
            << QStringList{"op@example.com", "app pass", "N0CALL"};
        // Empty fields are still sent as empty parts rather than being left out of the request.
        QTest::newRow("all empty") << ClubLogAccount{} << QStringList{"", "", ""};
    }
    void accountFieldsAsSent() {
        QFETCH(ClubLogAccount, typed);
        QFETCH(QStringList, sent);
        run_->ui.account = typed;
        WorkflowContext run = context();
        RunClubLogOnDemand(run, adifPath_);

        const QJsonArray uploads = uploadsReceived();
        QCOMPARE(uploads.size(), 1);
        QStringList names;
        for (const QJsonValue& part : uploads[0][QStringLiteral("parts")].toArray())
            names << part[QStringLiteral("name")].toString();
        // The parts go out in this fixed order, with the file last, and each field is checked by
        // name against the trimmed values.
        QCOMPARE(names, (QStringList{"email", "password", "callsign", "api", "file"}));
        QCOMPARE(PartData(uploads[0], "email"), sent[0].toUtf8());
        QCOMPARE(PartData(uploads[0], "password"), sent[1].toUtf8());
        QCOMPARE(PartData(uploads[0], "callsign"), sent[2].toUtf8());
        QCOMPARE(PartData(uploads[0], "api"), apiKey.toUtf8());
        QCOMPARE(PartData(uploads[0], "file"), adifText);
    }

    void onDemandSendsThePickedFilesNameOnly() {
        QTemporaryDir folder;
        // The folder name holds a dot and blanks. Only the last path component, "Field Day.adi",
        // may appear as the file part's filename.
        const QString picked = folder.filePath(QStringLiteral("my logs.v2/Field Day.adi"));
        QVERIFY(QDir().mkpath(QFileInfo(picked).path()));
        QVERIFY(QFile::copy(adifPath_, picked));
        WorkflowContext run = context();
        RunClubLogOnDemand(run, picked);
        const QJsonArray uploads = uploadsReceived();
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(PartNamed(uploads[0], "file")[QStringLiteral("filename")].toString(),
                 QStringLiteral("Field Day.adi"));
        QCOMPARE(run_->ui.clubLogInfo, QStringList{"Upload to Clublog OK."});
    }

    // A file that cannot be read ends the click with an error naming it: nothing sent, no
    // info window.
    void unreadableFileSendsNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("named");
        // An empty path stands for a cancelled dialog, and the error must say that no file was
        // chosen rather than name an empty path.
        QTest::newRow("dialog cancelled") << ""
                                          << "no file was chosen";
        QTest::newRow("deleted after picking") << "/nonexistent/gone.adi"
                                               << "/nonexistent/gone.adi";
    }
    void unreadableFileSendsNothing() {
        QFETCH(QString, path);
        QFETCH(QString, named);
        WorkflowContext run = context();
        // Either way RunClubLogOnDemand must throw before anything is sent. QFAIL is reached only
        // if it returns normally.
        try {
            RunClubLogOnDemand(run, path);
            QFAIL("no error for an unreadable file");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }
        QCOMPARE(uploadsReceived().size(), 0);
        // The error comes before the info window is opened, so the opened counter stays 0.
        QCOMPARE(run_->ui.clubLogOpened, 0);
    }

    void lotwStepSuccess() {
        WorkflowContext run = context();
        // The LoTW step sends the export under its own file name, and after success no Clublog
        // copy exists.
        RunClubLogStepOfLotw(run, adifPath_);
        QCOMPARE(run_->ui.clubLogInfo, QStringList{"Upload to Clublog OK."});
        QCOMPARE(PartNamed(uploadsReceived()[0], "file")[QStringLiteral("filename")].toString(),
                 QStringLiteral("LoTW_ADIF_20240301120000.adi"));
        QVERIFY(!QFile::exists(clubLogCopy()));
    }

    // Failure of the LoTW step keeps a copy of the exported file and shows its text.
    void lotwStepFailureKeepsACopy_data() {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("why");
        QTest::newRow("server error") << true << "Club Log answered with HTTP status 500.";
        QTest::newRow("no response")
            << false << "Club Log could not be reached: the server refused the connection.";
    }
    void lotwStepFailureKeepsACopy() {
        QFETCH(bool, answered);
        QFETCH(QString, why);
        // The "server error" row injects a 500. The "no response" row instead points the run at a
        // closed address.
        if (answered)
            answerNextWith(500, QStringLiteral("Server busy"));
        WorkflowContext run = context(answered ? QString() : ClosedAddress());
        RunClubLogStepOfLotw(run, adifPath_);

        QFile copy(clubLogCopy());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), adifText);
        // The first line is "Error ", then the export's whole text, then " Clublog file is
        // created". The second line gives the reason, which differs between the two rows.
        QCOMPARE(
            run_->ui.clubLogInfo,
            (QStringList{"Error Test export<EOH>\r\n<CALL:5>K1ABC<QSO_DATE:8>20240301<EOR>\r\n "
                         "Clublog file is created",
                         why}));
        QCOMPARE(run_->ui.clubLogClosed, 1);
        // The export itself is left in place; the copy is made in addition to it.
        QVERIFY(QFile::exists(adifPath_));
    }

    // Club Log blocks an address that keeps sending refused uploads: after a 403 the same
    // details are not sent again in this run, whichever way the upload is started.
    void refusedDetailsAreNotSentAgain() {
        ClubLogAccount wrong = goodAccount;
        wrong.password = QStringLiteral("wrong pass");
        run_->ui.account = wrong;
        WorkflowContext run = context();

        // The simulator refuses the wrong password with a 403. One upload is made, and two lines
        // are shown: the rejection and a pointer to the settings tab.
        RunClubLogOnDemand(run, adifPath_);
        QCOMPARE(uploadsReceived().size(), 1);
        QCOMPARE(run_->ui.clubLogInfo.size(), 2);
        QCOMPARE(run_->ui.clubLogInfo[0],
                 QStringLiteral("Error Login rejected - invalid email or application password"));
        QVERIFY(run_->ui.clubLogInfo[1].contains(QLatin1String("Clublog settings tab")));

        run_->ui.clubLogInfo.clear();
        // Both calls send nothing, so the upload count stays 1. The on-demand click adds one
        // "Error 403 … nothing was sent" line and the LoTW step adds two lines, giving 3. The LoTW
        // step still writes its copy, and each of the three runs opened and closed the window.
        RunClubLogOnDemand(run, adifPath_);
        RunClubLogStepOfLotw(run, adifPath_);
        QCOMPARE(uploadsReceived().size(), 1);
        QCOMPARE(run_->ui.clubLogInfo.size(), 3);
        QVERIFY(run_->ui.clubLogInfo[0].startsWith(QLatin1String("Error 403")));
        QVERIFY(run_->ui.clubLogInfo[0].contains(QLatin1String("nothing was sent")));
        QVERIFY(run_->ui.clubLogInfo[1].endsWith(QLatin1String(" Clublog file is created")));
        QVERIFY(QFile::exists(clubLogCopy()));
        QCOMPARE(run_->ui.clubLogOpened, 3);
        QCOMPARE(run_->ui.clubLogClosed, 3);

        // Trimmed to the same details: still held back.
        run_->ui.account.callsign = QStringLiteral(" N0CALL ");
        // " N0CALL " trims to the refused callsign, so the details match the held-back set and the
        // count stays 1.
        RunClubLogOnDemand(run, adifPath_);
        QCOMPARE(uploadsReceived().size(), 1);

        run_->ui.account = goodAccount;
        run_->ui.clubLogInfo.clear();
        // The correct details are not on the refused list, so they go out and the count reaches 2.
        RunClubLogOnDemand(run, adifPath_);
        QCOMPARE(uploadsReceived().size(), 2);
        QCOMPARE(run_->ui.clubLogInfo, QStringList{"Upload to Clublog OK."});
    }

    // Only a refusal holds the details back; another failure may be retried.
    void otherFailuresAreRetried() {
        // Only the first request gets the 503. The second call is sent again and succeeds, giving
        // one error line and one OK line.
        answerNextWith(503, QStringLiteral("Service unavailable"));
        WorkflowContext run = context();
        RunClubLogOnDemand(run, adifPath_);
        RunClubLogOnDemand(run, adifPath_);
        QCOMPARE(uploadsReceived().size(), 2);
        QCOMPARE(run_->ui.clubLogInfo,
                 (QStringList{"Error Service unavailable", "Upload to Clublog OK."}));
    }
};

// Builds a QCoreApplication without a GUI and runs every private slot of the class.
QTEST_GUILESS_MAIN(TestClubLogUpload)
#include "tst_clublogupload.moc"
