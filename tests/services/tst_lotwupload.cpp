#include "RecordingUi.h"
#include "Simulator.h"
#include "TestProfile.h"
#include "UploadFixture.h"
#include "core/Error.h"
#include "hostlog/LogDatabase.h"
#include "services/ClubLogClient.h"
#include "services/LotwUpload.h"
#include "services/Startup.h"
#include "services/WorkflowContext.h"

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
using namespace qslsync::testing;

namespace {

const QString table = QStringLiteral("Log_Main");
const QString lotwLogin = QStringLiteral("n0call");
const QString lotwPassword = QStringLiteral("demo-lotw-pass");
const QString clubLogKey = QStringLiteral("fedcba9876543210-made-up-test-key");

QJsonObject lotwSection(const QString& verdict, const QString& password = lotwPassword,
                        const QString& message = QStringLiteral("File queued for processing")) {
    return {{QStringLiteral("login"), lotwLogin},
            {QStringLiteral("password"), password},
            {QStringLiteral("upload"), QJsonObject{{QStringLiteral("verdict"), verdict},
                                                   {QStringLiteral("message"), message}}}};
}

// The profile's database as the host logger sees it, through a connection of its own.
class HostLogFile {
public:
    explicit HostLogFile(const QString& path) : name_(QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
    }
    ~HostLogFile() {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QVariantList unsentKeys(const QString& logTable) const {
        QSqlQuery query(QSqlDatabase::database(name_));
        query.exec(
            QStringLiteral("SELECT ID FROM [%1] WHERE LOTWSent = 0 ORDER BY ID").arg(logTable));
        QVariantList keys;
        while (query.next())
            keys.append(query.value(0).toLongLong());
        return keys;
    }
    bool exec(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(name_));
        return query.exec(statement);
    }
    qint64 logNewQso() {
        QSqlQuery query(QSqlDatabase::database(name_));
        query.exec(QStringLiteral("INSERT INTO [Log_Main] (Callsign, QSODate, QSOTime, DigiBand, "
                                  "QSOBand, QSOMode, LOTWSent) VALUES ('DL1NEW', '2024-03-01', "
                                  "'12:00:00', 14, '14.074.00', 'FT8', 0)"));
        return query.lastInsertId().toLongLong();
    }

private:
    QString name_;
};

} // namespace

class TestLotwUpload : public QObject {
    Q_OBJECT

    Simulator* simulator_ = nullptr;
    HurriedClock clock_;
    CountingHostWindows host_;
    TestProfile* profile_ = nullptr;
    LogDatabase* database_ = nullptr;
    HostLogFile* hostLog_ = nullptr;
    HostConfig config_;
    RecordingUi* ui_ = nullptr;
    QVariantList unsentBefore_;

    WorkflowContext context(const QString& lotwAddress = {}) {
        ServiceSettings services;
        services.lotw = lotwAddress.isEmpty() ? simulator_->baseUrl() : lotwAddress;
        services.clubLog = simulator_->baseUrl();
        services.clubLogApiKey = clubLogKey;
        services.caCertificates = simulator_->caFile();
        return {config_, *database_, *ui_, services};
    }

    QString logsFolder() const { return profile_->installPath() + QStringLiteral("LoTW Logs/"); }
    QStringList workingFiles() const {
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
            QFAIL("the run went on without a signed file");
        } catch (const Error& error) {
            const QString message = error.message();
            if (shown)
                *shown = message;
            for (const QString& fragment : fragments)
                QVERIFY2(message.contains(fragment, Qt::CaseInsensitive), qPrintable(message));
            QVERIFY2(
                message.contains(QRegularExpression(QStringLiteral("LoTW_ADIF_\\d{14}\\.tq8"))),
                qPrintable(message));
            QVERIFY(!message.contains(lotwPassword));
        }
        const QStringList files = workingFiles();
        QCOMPARE(files.size(), 1);
        QVERIFY(files[0].endsWith(QLatin1String(".adi")));
        QCOMPARE(hostLog_->unsentKeys(table), unsentBefore_);
        QCOMPARE(host_.clicks, 0);
        QCOMPARE(lotwUploads().size(), 0);
        QVERIFY(ui_->messages.isEmpty());
    }

private Q_SLOTS:
    void initTestCase() {
        Clock::setCurrent(&clock_);
        HostWindows::setSystem(&host_);
        simulator_ =
            new Simulator({{QStringLiteral("lotw"), lotwSection(QStringLiteral("accepted"))},
                           {QStringLiteral("clublog"),
                            QJsonObject{{QStringLiteral("apiKey"), clubLogKey},
                                        {QStringLiteral("email"), QStringLiteral("op@example.com")},
                                        {QStringLiteral("password"), QStringLiteral("app pass")},
                                        {QStringLiteral("callsign"), QStringLiteral("N0CALL")}}}});
        QVERIFY2(simulator_->isRunning(), qPrintable(simulator_->errorText()));
    }
    void cleanupTestCase() {
        delete simulator_;
        HostWindows::setSystem(nullptr);
        Clock::setCurrent(nullptr);
    }

    void init() {
        // 36 QSOs a log, the last third unsent: twelve to upload.
        profile_ = new TestProfile(36);
        database_ = new LogDatabase;
        config_ = HostConfig();
        const StartupValues startup = LoadStartup(config_, *database_);
        QVERIFY2(startup.error.isEmpty(), qPrintable(startup.error));
        QCOMPARE(config_.log.qsoTable, table);
        hostLog_ = new HostLogFile(profile_->profile().databaseFile);
        unsentBefore_ = hostLog_->unsentKeys(table);
        QCOMPARE(unsentBefore_.size(), 12);

        ui_ = new RecordingUi;
        ui_->upload = {BinaryFolder() + QStringLiteral("/faketqsl"), QStringLiteral("Home"), false,
                       false};
        ui_->account = {QStringLiteral("op@example.com"), QStringLiteral("app pass"),
                        QStringLiteral("N0CALL")};
        host_.clicks = 0;
        simulator_->clearRequests();
        QVERIFY(simulator_->configure({{QStringLiteral("lotw"), lotwSection("accepted")},
                                       {QStringLiteral("faults"), QJsonArray()}}));
        ForgetRefusedClubLogAccountsForTesting();
    }
    void cleanup() {
        for (const char* name :
             {"FAKETQSL_EXIT", "FAKETQSL_NOWRITE", "FAKETQSL_LEAVE_OUT", "FAKETQSL_ARGS_FILE"})
            qunsetenv(name);
        delete ui_;
        delete hostLog_;
        delete database_;
        delete profile_;
    }

    void nothingToSend() {
        QVERIFY(hostLog_->exec(QStringLiteral("UPDATE Log_Main SET LOTWSent = -1")));
        WorkflowContext run = context();
        RunLotwUpload(run);
        QCOMPARE(ui_->messageTexts(), QStringList{"No QSO to send."});
        QCOMPARE(ui_->messages[0].icon, MessageIcon::Information);
        QCOMPARE(workingFiles(), QStringList());
        QCOMPARE(host_.clicks, 0);
        QCOMPARE(simulator_->requests().size(), 0);
    }

    void accepted_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("working files deleted") << false;
        QTest::newRow("working files kept") << true;
    }
    void accepted() {
        QFETCH(bool, keep);
        ui_->upload.keepFiles = keep;
        const QVariantList otherLogBefore = hostLog_->unsentKeys(QStringLiteral("Log_Portable"));
        WorkflowContext run = context();
        RunLotwUpload(run);

        QCOMPARE(hostLog_->unsentKeys(table), QVariantList());
        QCOMPARE(hostLog_->unsentKeys(QStringLiteral("Log_Portable")), otherLogBefore);
        QCOMPARE(ui_->result(ResultLabel::LotwUpload),
                 QStringLiteral("Uploading was successful ! QSO:12"));
        QCOMPARE(ui_->messageTexts(), QStringList());
        QCOMPARE(ui_->progress.first(), 0);
        QCOMPARE(ui_->progress.last(), 100);
        QCOMPARE(host_.clicks, 4);
        const QJsonArray uploads = lotwUploads();
        QCOMPARE(uploads.size(), 1);
        const QJsonObject query = uploads[0][QStringLiteral("query")].toObject();
        QCOMPARE(query[QStringLiteral("login")].toString(), lotwLogin);
        QCOMPARE(query[QStringLiteral("password")].toString(), lotwPassword);
        QCOMPARE(clubLogUploads().size(), 0);

        const QStringList files = workingFiles();
        if (!keep) {
            QCOMPARE(files, QStringList());
            return;
        }
        QCOMPARE(files.size(), 2);
        QVERIFY(files[0].endsWith(QLatin1String(".adi")) &&
                files[1].endsWith(QLatin1String(".tq8")));
        // The upload is the signed file on disk, byte for byte, named by its full path.
        QFile signedFile(logsFolder() + files[1]);
        QVERIFY(signedFile.open(QIODevice::ReadOnly));
        const QByteArray signedBytes = signedFile.readAll();
        QVERIFY(signedBytes.startsWith("\x1f\x8b"));
        QCOMPARE(PartData(uploads[0], "upfile"), signedBytes);
        QCOMPARE(PartNamed(uploads[0], "upfile")[QStringLiteral("filename")].toString(),
                 logsFolder() + files[1]);
        QFile adif(logsFolder() + files[0]);
        QVERIFY(adif.open(QIODevice::ReadOnly));
        QCOMPARE(adif.readAll().toUpper().count("<EOR>"), 12);
    }

    // A rejection is never taken for success, whatever the page's heading, and says why.
    void rejected_data() {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("clubLog");
        QTest::newRow("files deleted, Club Log step") << false << true;
        QTest::newRow("files kept") << true << false;
    }
    void rejected() {
        QFETCH(bool, keep);
        QFETCH(bool, clubLog);
        QVERIFY(simulator_->configure(
            {{QStringLiteral("lotw"), lotwSection(QStringLiteral("rejected"), lotwPassword,
                                                  QStringLiteral("Duplicate file refused"))}}));
        ui_->upload.keepFiles = keep;
        ui_->upload.clubLogWithLotw = clubLog;
        WorkflowContext run = context();
        RunLotwUpload(run);

        QCOMPARE(hostLog_->unsentKeys(table), unsentBefore_);
        QCOMPARE(ui_->result(ResultLabel::LotwUpload), QString());
        QCOMPARE(ui_->messages.size(), 1);
        QCOMPARE(ui_->messages[0].icon, MessageIcon::Warning);
        QVERIFY2(ui_->messages[0].text.contains(QLatin1String("Duplicate file refused")),
                 qPrintable(ui_->messages[0].text));
        QCOMPARE(workingFiles().size(), keep ? 2 : 0);
        QCOMPARE(clubLogUploads().size(), clubLog ? 1 : 0);
        QCOMPARE(host_.clicks, 4);
    }

    void connectionRefusedStillRunsClubLog() {
        ui_->upload.clubLogWithLotw = true;
        WorkflowContext run = context(ClosedAddress());
        RunLotwUpload(run);

        QCOMPARE(ui_->messages.size(), 1);
        QCOMPARE(ui_->messages[0].icon, MessageIcon::Error);
        QVERIFY2(QRegularExpression(QStringLiteral("^File was rejected with this Error:\\d+\\n\\S"))
                     .match(ui_->messages[0].text)
                     .hasMatch(),
                 qPrintable(ui_->messages[0].text));
        QCOMPARE(hostLog_->unsentKeys(table), unsentBefore_);
        const QJsonArray clubLog = clubLogUploads();
        QCOMPARE(clubLog.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^LoTW_ADIF_\\d{14}\\.adi$"))
                    .match(PartNamed(clubLog[0], "file")[QStringLiteral("filename")].toString())
                    .hasMatch());
        QCOMPARE(ui_->clubLogInfo, QStringList{"Upload to Clublog OK."});
        QCOMPARE(workingFiles(), QStringList());
        QCOMPARE(host_.clicks, 4);
    }

    // Without the signed file the run stops: the ADIF file stays, nothing is sent or marked,
    // the host is not refreshed, and the message says what TrustedQSL did.
    void trustedQslDidNotSign_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QStringList>("fragments");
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
            ui_->upload.trustedQslPath = program;
        ui_->upload.location = location;
        ui_->upload.clubLogWithLotw = true;
        if (!environment.isEmpty())
            qputenv(environment.split('=')[0], environment.split('=')[1]);
        expectStoppedBeforeUpload(fragments);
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
        ui_->upload.location = location;
        QTemporaryDir dir;
        const QString argumentsFile = dir.filePath(QStringLiteral("arguments"));
        qputenv("FAKETQSL_ARGS_FILE", QFile::encodeName(argumentsFile));
        WorkflowContext run = context();
        RunLotwUpload(run);

        QCOMPARE(ui_->messages.size(), 1);
        QCOMPARE(ui_->messages[0].icon, MessageIcon::Warning);
        const QString message = ui_->messages[0].text;
        QVERIFY2(message.contains(QStringLiteral("\"%1\"").arg(location)) &&
                     message.contains(QLatin1String("\"Home\"")) &&
                     message.contains(QLatin1String("\"Portable\"")),
                 qPrintable(message));
        QCOMPARE(workingFiles(), QStringList());
        QVERIFY(!QFile::exists(argumentsFile));
        QCOMPARE(hostLog_->unsentKeys(table), unsentBefore_);
        QCOMPARE(simulator_->requests().size(), 0);
        QCOMPARE(host_.clicks, 0);
    }

    // TrustedQSL leaves QSOs out (already uploaded, or outside the certificate's dates) and
    // ends with 9: the signed file holds the others, and exactly those are uploaded and marked.
    // The ones left out are listed with TrustedQSL's own words and stay unsent.
    void someQsosLeftOut() {
        ui_->upload.keepFiles = true;
        // Two calls of the export, with every unsent QSO of theirs.
        QSqlQuery calls(QSqlDatabase::database(QStringLiteral("qslsync-log")));
        QStringList leftOutCalls;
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
        QVERIFY(leftOut.size() >= 2 && leftOut.size() < unsentBefore_.size());
        qputenv("FAKETQSL_LEAVE_OUT", leftOutCalls.join(QLatin1Char(',')).toUtf8());
        WorkflowContext run = context();
        RunLotwUpload(run);

        QCOMPARE(hostLog_->unsentKeys(table), leftOut);
        const int uploaded = int(unsentBefore_.size() - leftOut.size());
        QCOMPARE(ui_->result(ResultLabel::LotwUpload),
                 QStringLiteral("Uploading was successful ! QSO:%1").arg(uploaded));
        QCOMPARE(lotwUploads().size(), 1);
        QCOMPARE(ui_->messages.size(), 1);
        QCOMPARE(ui_->messages[0].icon, MessageIcon::Warning);
        const QString message = ui_->messages[0].text;
        for (const QString& call : leftOutCalls)
            QVERIFY2(message.contains(call), qPrintable(message));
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
        QVERIFY(simulator_->configure(
            {{QStringLiteral("faults"),
              QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/lotwuser/upload")},
                                     {QStringLiteral("delayMs"), 300}}}}}));
        qint64 newKey = 0;
        QTimer logger;
        logger.setInterval(5);
        // Once TrustedQSL has signed, the next timer tick runs while the upload is under way.
        connect(&logger, &QTimer::timeout, this, [&] {
            if (newKey == 0 && QDir(logsFolder()).entryList({QStringLiteral("*.tq8")}).size() == 1)
                newKey = hostLog_->logNewQso();
        });
        logger.start();
        WorkflowContext run = context();
        RunLotwUpload(run);
        logger.stop();

        QVERIFY(newKey > 0);
        QCOMPARE(hostLog_->unsentKeys(table), QVariantList{newKey});
        QCOMPARE(ui_->result(ResultLabel::LotwUpload),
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
        config_.log.lotwUser = login;
        config_.log.lotwPassword = password;
        QVERIFY(simulator_->configure(
            {{QStringLiteral("lotw"), lotwSection(QStringLiteral("accepted"), password)}}));
        WorkflowContext run = context();
        RunLotwUpload(run);

        const QJsonArray uploads = lotwUploads();
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads[0][QStringLiteral("target")].toString(),
                 QStringLiteral("/lotwuser/upload?") + query);
        QCOMPARE(hostLog_->unsentKeys(table).isEmpty(), accepted);
        if (!accepted) {
            QCOMPARE(ui_->messages.size(), 1);
            QVERIFY2(ui_->messages[0].text.contains(QLatin1String("Username/password incorrect")),
                     qPrintable(ui_->messages[0].text));
        }
    }

    // Debian's TrustedQSL takes our command line and, without a callsign certificate, signs
    // nothing: the run ends with the clear message.
    void realTrustedQslWithoutCertificate() {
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
        ui_->upload.trustedQslPath = wrapper;

        QString message;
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
