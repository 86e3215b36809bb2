// Whether LoTW received the QSOs of the uploads: each accepted upload recorded in the journal,
// the check against the simulator's LoTW, which processes uploads, can be slow and can lose QSOs,
// "Send again" for an overdue upload, and the check's faults.
#include "Simulator.h"
#include "SqliteConnection.h"
#include "WorkflowRun.h"
#include "core/Error.h"
#include "hostlog/JournalUndo.h"
#include "services/JournaledRun.h"
#include "services/LotwDownload.h"
#include "services/LotwUpload.h"
#include "services/Startup.h"
#include "services/UploadCheck.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using namespace qslsync;

namespace {

// Every QSO these tests upload, check and send again lives in this one table; callOf, sentFlag and
// listed all read it by key.
const QString table = QStringLiteral("Log_Main");
// The login and password must match what lotwSection gives the simulator, or the check is refused;
// the faults test also makes sure the password never appears in a failure text.
const QString lotwLogin = QStringLiteral("n0call");
const QString lotwPassword = QStringLiteral("demo-lotw-pass");
// The download and the check both ask for this report, so a request to it can only be told apart
// by its qso_qsl query item.
const QString reportPath = QStringLiteral("/lotwuser/lotwreport.adi");

// Every upload to this account is answered as accepted, which is why upload() can expect the
// success text each time.
QJsonObject lotwSection() {
    return {{"login", lotwLogin},
            {"password", lotwPassword},
            {"upload", QJsonObject{{"verdict", "accepted"}, {"message", "File queued"}}}};
}

// A fault of the check's request only: the download's report asks with qso_qsl=yes.
QJsonObject checkFault(QJsonObject rule) {
    // The rule is taken by value, so the caller's object is untouched. For example,
    // checkFault({{"status", 503}}) gives {"status":503, "path":reportPath,
    // "query":{"qso_qsl":"no"}}, which leaves the download's report request alone.
    rule["path"] = reportPath;
    rule["query"] = QJsonObject{{"qso_qsl", "no"}};
    return rule;
}

// A log's mode as the export writes it: BPSK31 goes out as the submode PSK31.
QString exportedMode(QString logMode) {
    // Only a leading "BPSK" loses its first letter: "BPSK31" becomes "PSK31", while "FT8" and
    // "PSK31" come back unchanged.
    return logMode.startsWith("BPSK") ? logMode.mid(1) : logMode;
}

// "13 Dec 2026 10:02" and "13 Dec 2026", spelt out here rather than by the program's format.
QString dayText(const QDateTime& utc) {
    // The month names are fixed in English, so the expected text does not depend on the machine's
    // locale.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The date is taken in UTC, so a local QDateTime gives the UTC day. arg(int) writes no leading
    // zero, so the third of the month gives "3 Dec 2026".
    const QDate date = utc.toUTC().date();
    return QStringLiteral("%1 %2 %3")
        .arg(date.day())
        .arg(months[date.month() - 1])
        .arg(date.year());
}
QString minuteText(const QDateTime& utc) {
    // The UTC time is appended to the day text, giving for example "13 Dec 2026 10:02".
    return dayText(utc) + QLatin1Char(' ') + utc.toUTC().time().toString(QStringLiteral("HH:mm"));
}

} // namespace

// The simulator is shared by all the tests, and init resets its LoTW section, its faults and what
// LoTW has received. Each test gets a fresh WorkflowRun in init, and cleanup frees it.
class TestUploadCheck : public QObject {
    Q_OBJECT

    Simulator simulator_{{{"lotw", lotwSection()}}};
    // Owned here: created in init and reset in cleanup, so no log or journal outlives a test.
    std::unique_ptr<WorkflowRun> run_;

    // Each call builds a new view over the current run's journal, so the records read always
    // include its latest writes.
    LotwUploadRecords records() { return LotwUploadRecords(run_->profile.journal()); }
    // Only the uploads recorded for this login count; the records of other accounts are not
    // returned.
    QList<LotwUploadRecord> unverified() { return records().unverified(lotwLogin); }

    // Uploads the twelve unsent QSOs of Log_Main, the simulator's faults in force.
    void upload(const QJsonArray& faults = {}) {
        // The faults apply to the upload alone. Clearing them afterwards means the later check
        // sees none, and clearRequests leaves checkRequests only what comes after the upload.
        QVERIFY(simulator_.configure({{"faults", faults}}));
        WorkflowContext context = run_->context();
        RunLotwUpload(context);
        // The count is 12 because init makes 36 QSOs and the last third of them are unsent.
        QCOMPARE(run_->ui.result(ResultLabel::LotwUpload),
                 QStringLiteral("Uploading was successful ! QSO:12"));
        QVERIFY(simulator_.configure({{"faults", QJsonArray()}}));
        simulator_.clearRequests();
    }
    // OnDemand is the default; allFound also passes AfterDownload to show that this start reports
    // nothing when nothing is unverified.
    UploadCheckReport check(UploadCheckStart start = UploadCheckStart::OnDemand) {
        WorkflowContext context = run_->context();
        return CheckLotwUploads(context, start);
    }
    // The check's requests: the report with qso_qsl=no.
    QList<QUrlQuery> checkRequests() const {
        QList<QUrlQuery> queries;
        for (const QString& target : simulator_.targets()) {
            const QUrl url(target);
            // Only report requests carrying qso_qsl=no are kept, so the report a download asks for
            // is left out and afterDownload can expect exactly one request.
            if (url.path() == reportPath && QUrlQuery(url).queryItemValue("qso_qsl") == "no")
                queries << QUrlQuery(url);
        }
        return queries;
    }
    // A recorded QSO as the list of missing QSOs shows it: call, date, time, band, mode, as the
    // log holds them and the export writes them.
    QString listed(const UploadedQso& qso) const {
        // The date is cut to its first 10 characters and the time to its first 5. The band comes
        // from the recorded QSO, and the mode goes through exportedMode, since the list shows what
        // the export wrote.
        const QVariantList row = run_->log.firstRow(
            "SELECT Callsign, QSODate, QSOTime, QSOMode FROM Log_Main WHERE Id = ?", {qso.key});
        return QStringLiteral("  %1 %2 %3 %4 %5")
            .arg(row[0].toString(), row[1].toString().left(10), row[2].toString().left(5), qso.band,
                 exportedMode(row[3].toString()));
    }
    // The key is read as a long long because LogFile::field takes the row id in that form.
    QString callOf(const QVariant& key) const {
        return run_->log.field(table, key.toLongLong(), "Callsign").toString();
    }
    QVariant sentFlag(const QVariant& key) const {
        return run_->log.field(table, key.toLongLong(), "LOTWSent");
    }

private Q_SLOTS:
    // Every test talks to the simulator, so stopping here with its error text beats failing later
    // with connection errors.
    void initTestCase() { QVERIFY2(simulator_.isRunning(), qPrintable(simulator_.errorText())); }

    void init() {
        // 36 QSOs a log, the last third unsent: twelve to upload.
        run_ = std::make_unique<WorkflowRun>(simulator_.settings(), 36);
        // The startup values have to load without error before any upload can run against this
        // configuration.
        const StartupValues startup = LoadStartup(run_->config, run_->database);
        QVERIFY2(startup.error.isEmpty(), qPrintable(startup.error));
        // The upload uses the faketqsl program from the test binaries' folder and the log set
        // "Home", which uploadIsRecorded expects to find in the record.
        run_->ui.upload = {BinaryFolder() + QStringLiteral("/faketqsl"), QStringLiteral("Home"),
                           false, false};
        QVERIFY(simulator_.serve({{"lotw", lotwSection()}, {"faults", QJsonArray()}}));
        // Emptying what LoTW received means lotwReceived() holds only the QSOs of this test's
        // upload.
        simulator_.clearLotwReceived();
    }
    // Dropping the run before the next init means each test starts from a fresh log and journal.
    void cleanup() { run_.reset(); }

    // The upload is recorded with its run, account, log set and every QSO as LoTW got it from
    // the signed file; a rejected upload is not.
    void uploadIsRecorded() {
        // The unsent keys are taken before the upload and in order, so the record's QSOs can be
        // compared to them one by one.
        const QVariantList keys = run_->log.unsentKeys(table);
        // Starting one millisecond early keeps an upload stamped in the same millisecond inside
        // the range checked below.
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        upload();
        const QDateTime after = QDateTime::currentDateTimeUtc();

        const QList<LotwUploadRecord> uploads = unverified();
        QCOMPARE(uploads.size(), 1);
        const LotwUploadRecord& recorded = uploads[0];
        QCOMPARE(recorded.runId, run_->profile.journal().runs().first().id);
        QCOMPARE(run_->profile.journal().runs().first().workflow, QStringLiteral("LoTW Upload"));
        QCOMPARE(recorded.account, lotwLogin);
        QCOMPARE(recorded.logSet, QStringLiteral("Home"));
        QVERIFY(recorded.uploadedUtc >= before && recorded.uploadedUtc <= after);
        const QJsonArray received = simulator_.lotwReceived();
        QCOMPARE(recorded.qsos.size(), 12);
        QCOMPARE(received.size(), 12);
        for (int i = 0; i < 12; ++i) {
            const UploadedQso& qso = recorded.qsos[i];
            QCOMPARE(qso.table, table);
            QCOMPARE(qso.key.toLongLong(), keys[i].toLongLong());
            QCOMPARE(qso.callsign, received[i]["CALL"].toString());
            QCOMPARE(qso.band, received[i]["BAND"].toString());
            QCOMPARE(qso.qsoDate, received[i]["QSO_DATE"].toString());
            // The record keeps the time as HHmm, while TIME_ON carries seconds, so only its first
            // four characters are compared.
            QCOMPARE(qso.qsoTime, received[i]["TIME_ON"].toString().left(4));
            QCOMPARE(
                qso.mode,
                exportedMode(run_->log.field(table, keys[i].toLongLong(), "QSOMode").toString()));
            // No check has run yet, so no QSO has a found time.
            QVERIFY(!qso.foundUtc.isValid());
        }

        // Clearing LOTWSent gives the second upload QSOs to send. Because LoTW rejects that
        // upload, no second record appears and the count stays at 1.
        run_->log.exec("UPDATE Log_Main SET LOTWSent = 0");
        QVERIFY(simulator_.configure(
            {{"lotw", QJsonObject{{"login", lotwLogin},
                                  {"password", lotwPassword},
                                  {"upload", QJsonObject{{"verdict", "rejected"}}}}}}));
        WorkflowContext context = run_->context();
        RunLotwUpload(context);
        QCOMPARE(unverified().size(), 1);
    }

    // One request from the oldest unverified upload's time (an hour earlier, for the computer's
    // clock), with the account's login; every QSO found, the upload is verified and the next
    // check has nothing to ask.
    void allFound() {
        upload();
        const QDateTime uploaded = unverified().first().uploadedUtc;
        const UploadCheckReport report = check();

        QVERIFY2(report.ran(), qPrintable(report.failure));
        QCOMPARE(report.lines(),
                 QStringList{"LoTW has all 12 QSOs of the upload of " + minuteText(uploaded)});
        QCOMPARE(run_->ui.uploadChecks.size(), 1);
        QCOMPARE(run_->ui.uploadChecks[0].lines(), report.lines());
        const QList<QUrlQuery> asked = checkRequests();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].queryItemValue("login"), lotwLogin);
        QCOMPARE(asked[0].queryItemValue("password"), lotwPassword);
        QCOMPARE(asked[0].queryItemValue("qso_query"), QStringLiteral("1"));
        // The time is one hour before the upload: an upload at 10:02:15 asks from 09:02:15 of the
        // same day. FullyDecoded undoes the encoding of the space.
        QCOMPARE(asked[0].queryItemValue("qso_qsorxsince", QUrl::FullyDecoded),
                 uploaded.addSecs(-3600).toString("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(unverified().isEmpty());

        simulator_.clearRequests();
        // A check after a download that has nothing to ask reports no upload and adds no entry to
        // uploadChecks. The on-demand check below adds a second entry that says why.
        QCOMPARE(check(UploadCheckStart::AfterDownload).uploads.size(), 0);
        QCOMPARE(run_->ui.uploadChecks.size(), 1);
        QCOMPARE(check().lines(),
                 QStringList{"Every LoTW upload recorded for this account is in LoTW: nothing "
                             "to check."});
        QCOMPARE(run_->ui.uploadChecks.size(), 2);
        // When nothing is unverified, no request goes to LoTW.
        QCOMPARE(checkRequests().size(), 0);
    }

    // While LoTW has not processed the upload, its QSOs are not in LoTW yet; once it has, they
    // are found.
    void notProcessedYet() {
        // With the delay set, the simulator holds back the upload's QSOs, so the check finds none
        // of them.
        QVERIFY(simulator_.setLotwProcessingDelay(3600));
        upload();
        const QDateTime uploaded = unverified().first().uploadedUtc;
        UploadCheckReport report = check();
        QVERIFY2(report.ran(), qPrintable(report.failure));
        QCOMPARE(report.uploads.size(), 1);
        QCOMPARE(report.uploads[0].missing.size(), 12);
        QVERIFY(!report.uploads[0].overdue);
        QCOMPARE(report.lines().first(),
                 "12 of 12 QSOs of the upload of " + dayText(uploaded) + " are not in LoTW yet");
        // The report has 13 lines: the heading and one line for each of the 12 missing QSOs.
        QCOMPARE(report.lines().size(), 13);

        // With the delay removed, the same upload's QSOs are found by the next check.
        QVERIFY(simulator_.setLotwProcessingDelay(0));
        report = check();
        QCOMPARE(report.lines(),
                 QStringList{"LoTW has all 12 QSOs of the upload of " + minuteText(uploaded)});
    }

    // A QSO LoTW lost is listed, stays unverified, becomes overdue after 72 hours, and "Send
    // again" clears the sent flag of exactly that QSO, as a run that can be undone.
    void lostQsoSentAgain() {
        const QVariantList keys = run_->log.unsentKeys(table);
        const QVariant lost = keys[4];
        // The fault on the upload path drops the QSO with this call, so LoTW never gets the fifth
        // unsent QSO.
        upload(
            {QJsonObject{{"path", "/lotwuser/upload"}, {"dropCalls", QJsonArray{callOf(lost)}}}});
        const LotwUploadRecord recorded = unverified().first();
        // The recorded entry of the lost QSO supplies the band that listed() shows for it.
        const UploadedQso lostQso =
            *std::find_if(recorded.qsos.begin(), recorded.qsos.end(), [&](const UploadedQso& qso) {
                return qso.key.toLongLong() == lost.toLongLong();
            });

        UploadCheckReport report = check();
        QVERIFY2(report.ran(), qPrintable(report.failure));
        QCOMPARE(report.lines(),
                 (QStringList{"1 of 12 QSOs of the upload of " + dayText(recorded.uploadedUtc) +
                                  " is not in LoTW yet",
                              listed(lostQso)}));
        QVERIFY(!report.uploads[0].overdue);
        QCOMPARE(unverified().size(), 1);

        // Not overdue yet: nothing is sent again.
        WorkflowContext context = run_->context();
        // Within 72 hours of the upload, sending again changes nothing, so the flag stays at -1.
        SendUploadAgain(context, recorded);
        QCOMPARE(sentFlag(lost), QVariant(-1));

        // The clock is moved to 72 hours and one minute after the upload. The report then has 3
        // lines: the heading, the lost QSO and the overdue line.
        run_->clock.utc = recorded.uploadedUtc.addSecs(72 * 3600 + 60);
        report = check();
        QVERIFY(report.uploads[0].overdue);
        QCOMPARE(report.lines().size(), 3);
        QVERIFY(report.lines()[2].contains("Overdue"));

        run_->ui.messages.clear();
        // The upload record is taken from the report, where it is marked overdue.
        SendUploadAgain(context, report.uploads[0].upload);
        for (const QVariant& key : keys)
            QCOMPARE(sentFlag(key), QVariant(key == lost ? 0 : -1));
        // Only the lost QSO is unsent now, so the next upload sends just that one.
        QCOMPARE(run_->log.unsentKeys(table), QVariantList{lost});
        QCOMPARE(run_->ui.messages.size(), 1);
        QVERIFY2(run_->ui.messages[0].text.startsWith("Marked 1 QSO of the upload of "),
                 qPrintable(run_->ui.messages[0].text));

        // The most recent run comes first in the journal, so this is the run that sent the QSO
        // again.
        const JournalRun sentAgain = run_->profile.journal().runs().first();
        QCOMPARE(sentAgain.workflow, QStringLiteral("Send again"));
        const QList<JournalChange> changes = run_->profile.journal().changesOf(sentAgain.id);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0].key.toLongLong(), lost.toLongLong());
        QCOMPARE(changes[0].field, QStringLiteral("LOTWSent"));
        QCOMPARE(changes[0].state, ChangeState::Applied);

        // The undo writes the journaled change back, which sets the lost QSO's LOTWSent to -1
        // again.
        const UndoPlan undo = PlanUndo(run_->profile.journal(), sentAgain.id, run_->database);
        {
            JournaledRun undoing(context, QStringLiteral("Undo"), sentAgain.id);
            undoing.writeChanges(undo.changes.toWrite);
            undoing.finish(QString());
        }
        QCOMPARE(sentFlag(lost), QVariant(-1));
    }

    // The check cannot run: it says why, never with the password, and verifies nothing.
    void faults_data() {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("reason");

        const QJsonArray none;
        QTest::newRow("refused login")
            << none << "wrong-pass" << false << "LoTW refused the user name or password.";
        QTest::newRow("server error") << QJsonArray{checkFault({{"status", 500}})} << lotwPassword
                                      << false << "LoTW answered with HTTP status 500.";
        // In this row LoTW is made unreachable by replacing the address, not by a simulator fault.
        QTest::newRow("no LoTW") << none << lotwPassword << true << "LoTW could not be reached";
        QTest::newRow("answer cut") << QJsonArray{checkFault({{"closeMidBody", true}})}
                                    << lotwPassword << false << "LoTW could not be reached";
        QTest::newRow("answer cut short") << QJsonArray{checkFault({{"cutShort", true}})}
                                          << lotwPassword << false << "LoTW could not be reached";
        // The body below is a report with no end mark, so the check has to notice that it was cut.
        QTest::newRow("report without its end mark")
            << QJsonArray{checkFault(
                   {{"status", 200},
                    {"body", "ARRL Logbook of the World Status Report\n<eoh>\n<CALL:4>W1AW\n"}})}
            << lotwPassword << false
            << "LoTW's report arrived incomplete: it ends before its end mark <APP_LoTW_EOF>.";
        QTest::newRow("a page, no report")
            << QJsonArray{checkFault({{"status", 200}, {"body", "<html>Maintenance</html>"}})}
            << lotwPassword << false << "LoTW's answer is not a report of received QSOs.";
    }
    void faults() {
        QFETCH(QJsonArray, faults);
        QFETCH(QString, password);
        QFETCH(bool, unreachable);
        QFETCH(QString, reason);
        upload();
        QVERIFY(simulator_.configure({{"faults", faults}}));
        // The "refused login" row sets a wrong password; every row then checks that the failure
        // does not quote the password.
        run_->config.log.lotwPassword = password;
        if (unreachable)
            run_->services.lotw = ClosedAddress();

        const UploadCheckReport report = check();
        QVERIFY(!report.ran());
        QVERIFY2(report.failure.startsWith("The check that LoTW received the uploads could not "
                                           "run: " +
                                           reason),
                 qPrintable(report.failure));
        QVERIFY(!report.failure.contains(password));
        QCOMPARE(report.uploads.size(), 0);
        // A failed check is still recorded as one entry, with its failure text.
        QCOMPARE(run_->ui.uploadChecks.size(), 1);
        QCOMPARE(run_->ui.uploadChecks[0].failure, report.failure);
        const QList<LotwUploadRecord> uploads = unverified();
        QCOMPARE(uploads.size(), 1);
        // No QSO gets a found time, so the upload stays unverified.
        for (const UploadedQso& qso : uploads[0].qsos)
            QVERIFY(!qso.foundUtc.isValid());
    }

    // After every LoTW download the check runs with one more request; when it fails, the
    // download's result stands.
    void afterDownload_data() {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<QString>("failure");
        QTest::newRow("check runs") << QJsonArray() << QString();
        QTest::newRow("check fails")
            << QJsonArray{checkFault({{"status", 503}})} << "LoTW answered with HTTP status 503.";
    }
    void afterDownload() {
        QFETCH(QJsonArray, faults);
        QFETCH(QString, failure);
        upload();
        const QDateTime uploaded = unverified().first().uploadedUtc;
        QVERIFY(simulator_.configure({{"faults", faults}}));
        WorkflowContext context = run_->context();
        RunLotwDownload(context);

        // The simulator serves no confirmations, so the download confirms none.
        QCOMPARE(run_->ui.result(ResultLabel::LotwDownload), QStringLiteral("Confirmed: 0 QSO"));
        // The download's since date moves to today's UTC date whether or not the check after it
        // succeeds.
        QCOMPARE(run_->ui.lotwDownload.since, QDateTime::currentDateTimeUtc().date());
        QCOMPARE(checkRequests().size(), 1);
        QCOMPARE(run_->ui.uploadChecks.size(), 1);
        const UploadCheckReport& report = run_->ui.uploadChecks[0];
        if (failure.isEmpty()) {
            QCOMPARE(report.lines(),
                     QStringList{"LoTW has all 12 QSOs of the upload of " + minuteText(uploaded)});
        } else {
            QVERIFY2(report.failure.contains(failure), qPrintable(report.failure));
            QCOMPARE(unverified().size(), 1);
        }
    }

    // A journal whose upload records cannot be written or read: one clear message each time;
    // the upload goes on as before.
    void journalFaults() {
        Journal& journal = run_->profile.journal();
        // The journal is opened first so that its file and tables exist before the raw connection
        // adds a trigger.
        journal.open();
        {
            SqliteConnection raw(journal.file());
            // The trigger aborts every insert into uploads, so recording the upload fails while
            // the upload itself succeeds and clears LOTWSent.
            raw.run("CREATE TRIGGER refuse BEFORE INSERT ON uploads "
                    "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        }
        WorkflowContext context = run_->context();
        RunLotwUpload(context);
        QCOMPARE(run_->ui.result(ResultLabel::LotwUpload),
                 QStringLiteral("Uploading was successful ! QSO:12"));
        QCOMPARE(run_->log.unsentKeys(table), QVariantList());
        QCOMPARE(run_->ui.messages.size(), 1);
        QVERIFY2(run_->ui.messages[0].text.contains("could not be recorded"),
                 qPrintable(run_->ui.messages[0].text));
        QCOMPARE(unverified().size(), 0);

        {
            SqliteConnection raw(journal.file());
            // Dropping upload_qsos makes the upload records unreadable, so the check fails before
            // it sends any request to LoTW.
            raw.run("DROP TABLE upload_qsos");
        }
        const UploadCheckReport report = check();
        QVERIFY2(report.failure.contains("The record of the LoTW uploads cannot be read.") &&
                     report.failure.contains(journal.file()) &&
                     report.failure.contains("Uploads go on as before."),
                 qPrintable(report.failure));
        QCOMPARE(checkRequests().size(), 0);
    }
};

// QTEST_MAIN creates the application object and runs each private slot of TestUploadCheck.
QTEST_MAIN(TestUploadCheck)
#include "tst_uploadcheck.moc"
