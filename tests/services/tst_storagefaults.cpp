// The log database and the files the workflows write, failing under a run: each run ends with a
// message that names what failed, rows posted before stay, nothing is half-written and no since
// date moves. The tests run as root in CI, where file modes do not stop a write, so a folder or
// file is made unusable by putting something of the wrong kind in its place.
#include "Simulator.h"
#include "WorkflowRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <QTest>
#include <csignal>
#include <future>
#include <sys/resource.h>
#include <thread>

using namespace qslsync;

namespace {

QJsonObject LotwConfirmation(const QString& call, const QString& received) {
    return {{"CALL", call},           {"BAND", "20M"},       {"MODE", "FT8"},
            {"QSO_DATE", "20240315"}, {"TIME_ON", "120000"}, {"APP_LoTW_RXQSL", received},
            {"GRIDSQUARE", "FN42AB"}};
}

QJsonObject EqslConfirmation(const QString& call) {
    return {{"CALL", call},  {"QSO_DATE", "20240315"}, {"TIME_ON", "1200"},
            {"BAND", "20M"}, {"MODE", "FT8"},          {"EQSL_QSLRDATE", "20240320"}};
}

// Another program's write transaction on the log, held for a while on a thread of its own.
class WriterHoldingTheLog {
public:
    WriterHoldingTheLog(const QString& path, int holdMs) {
        std::promise<bool> started;
        std::future<bool> locked = started.get_future();
        thread_ = std::thread([path, holdMs, started = std::move(started)]() mutable {
            const QString name = QStringLiteral("other-writer");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                QSqlQuery query(db);
                const bool ok = db.open() && query.exec(QStringLiteral("BEGIN IMMEDIATE"));
                started.set_value(ok);
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                query.exec(QStringLiteral("COMMIT"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        locked_ = locked.get();
    }
    ~WriterHoldingTheLog() { thread_.join(); }
    bool locked() const { return locked_; }

private:
    std::thread thread_;
    bool locked_ = false;
};

// Files may grow no larger than this while the object lives, as on a full disk; writes beyond
// the limit fail instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// Puts a folder where a file should be, or a file where a folder should be.
void Obstruct(const QString& path) {
    QDir(path).removeRecursively();
    QFile::remove(path);
    if (path.endsWith(QLatin1Char('/'))) {
        QFile file(path.chopped(1));
        file.open(QIODevice::WriteOnly);
    } else {
        QDir().mkpath(path);
    }
}

// The services as this test meets them.
QJsonObject SimulatorConfig() {
    return QJsonObject{
        {"lotw", QJsonObject{{"login", "n0call"},
                             {"password", "demo-lotw-pass"},
                             {"upload", QJsonObject{{"verdict", "accepted"}}},
                             {"confirmations",
                              QJsonArray{LotwConfirmation("K1ABC", "2024-03-20 10:00:00"),
                                         LotwConfirmation("W1AW", "2024-03-19 10:00:00"),
                                         LotwConfirmation("ZZ9ZZ", "2024-03-18 10:00:00")}}}},
        {"eqsl",
         QJsonObject{{"username", "N0CALL"},
                     {"password", "demo-eqsl-pass"},
                     {"inbox", QJsonArray{EqslConfirmation("K1ABC"), EqslConfirmation("W1AW"),
                                          EqslConfirmation("ZZ9ZZ")}}}}};
}

} // namespace

class TestStorageFaults : public QObject {
    Q_OBJECT

    Simulator simulator{SimulatorConfig()};

    // K1ABC in the current log, W1AW in the other log of its set; ZZ9ZZ is in none.
    std::unique_ptr<WorkflowRun> newRun() {
        auto run = std::make_unique<WorkflowRun>(simulator.settings());
        run->ui.upload = {BuiltProgram(QStringLiteral("faketqsl")), QStringLiteral("Home"), false,
                          false};
        keys_ = {run->log.insert("Log_Main", {"K1ABC", "2024-03-15", "12:00:00", 14, "FT8"}),
                 run->log.insert("Log_Portable", {"W1AW", "2024-03-15", "12:00:00", 14, "FT8"})};
        simulator.clearRequests();
        return run;
    }

    static void expectDatesKept(WorkflowRun& run) {
        QCOMPARE(run.ui.lotwDownload.since, QDate(2024, 1, 1));
        QCOMPARE(run.ui.eqslDownload.since, QDate(2024, 1, 1));
        QCOMPARE(run.registryValue(QStringLiteral("LotWDate_Date")).toString(),
                 QStringLiteral("45658"));
        QCOMPARE(run.registryValue(QStringLiteral("eQSLDate_Date")).toString(),
                 QStringLiteral("45658"));
    }

    QList<qint64> keys_;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText())); }

    // A post the database refuses ends the run with the database's reason; the confirmations
    // posted before stay marked, the refused one is not half-written.
    void databaseRefusesAPost_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<TestedWorkflow>("workflow");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("firstPosted");
        QTest::newRow("read-only file, LoTW") << "read-only" << TestedWorkflow::LotwDownload
                                              << "The log database rejected a query" << false;
        QTest::newRow("read-only file, eQSL") << "read-only" << TestedWorkflow::EqslDownload
                                              << "The log database rejected a query" << false;
        QTest::newRow("locked longer than a post waits")
            << "locked" << TestedWorkflow::LotwDownload << "database is locked" << false;
        QTest::newRow("the other log lacks a copied field")
            << "no Grid" << TestedWorkflow::LotwDownload
            << "The table Log_Portable has no field Grid" << true;
    }
    void databaseRefusesAPost() {
        QFETCH(QString, fault);
        QFETCH(TestedWorkflow, workflow);
        QFETCH(QString, said);
        QFETCH(bool, firstPosted);
        auto run = newRun();
        const QString database = run->profile.profile().databaseFile;
        std::unique_ptr<WriterHoldingTheLog> writer;
        if (fault == QLatin1String("no Grid")) {
            QSqlQuery query(QSqlDatabase::database(QStringLiteral("qslsync-log")));
            QVERIFY(query.exec(QStringLiteral("ALTER TABLE Log_Portable DROP COLUMN Grid")));
            run->ui.copy.grid = true;
        }
        const QString before = run->log.dump(run->allTables());
        if (fault == QLatin1String("read-only")) {
            // The file mode stops other users; for root, so does a journal that cannot be made.
            QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadGroup);
            QVERIFY(QDir().mkpath(database + QStringLiteral("-journal")));
        }
        if (fault == QLatin1String("locked")) {
            writer = std::make_unique<WriterHoldingTheLog>(database, 9000);
            QVERIFY(writer->locked());
        }

        const QString message = run->errorOf(workflow);
        writer.reset();
        QDir(database + QStringLiteral("-journal")).removeRecursively();
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY2(message.contains(said), qPrintable(message));
        const QString flag =
            workflow == TestedWorkflow::LotwDownload ? QStringLiteral("LoTWRec") : "QSLReceQSLcc";
        QCOMPARE(run->log.field("Log_Main", keys_[0], flag).toInt(), firstPosted ? -1 : 0);
        QCOMPARE(run->log.field("Log_Portable", keys_[1], flag).toInt(), 0);
        if (!firstPosted)
            QCOMPARE(run->log.dump(run->allTables()), before);
        expectDatesKept(*run);
    }

    // Another writer that finishes within the wait does not fail the run.
    void briefLockIsWaitedOut() {
        auto run = newRun();
        WriterHoldingTheLog writer(run->profile.profile().databaseFile, 1000);
        QVERIFY(writer.locked());
        QCOMPARE(run->errorOf(TestedWorkflow::LotwDownload), QString());
        QCOMPARE(run->log.field("Log_Main", keys_[0], "LoTWRec").toInt(), -1);
        QCOMPARE(run->log.field("Log_Portable", keys_[1], "LoTWRec").toInt(), -1);
        QCOMPARE(run->ui.result(ResultLabel::LotwDownload), QStringLiteral("Confirmed: 2 QSO"));
    }

    // A log whose LogFileName names no table: the upload stops before anything is written, the
    // eQSL download at the first search of it, the LoTW download says so and goes on with the
    // other logs.
    void logWithoutItsTable_data() {
        QTest::addColumn<TestedWorkflow>("workflow");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("ended");
        QTest::newRow("LoTW upload") << TestedWorkflow::LotwUpload << "Log_Gone" << true;
        QTest::newRow("eQSL download") << TestedWorkflow::EqslDownload << "Log_Gone" << true;
        QTest::newRow("LoTW download") << TestedWorkflow::LotwDownload << "Error in K1ABC" << false;
    }
    void logWithoutItsTable() {
        QFETCH(TestedWorkflow, workflow);
        QFETCH(QString, said);
        QFETCH(bool, ended);
        auto run = newRun();
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("qslsync-log")));
        // Searched first, so no confirmation is found before the missing table is met.
        QVERIFY(query.exec(QStringLiteral("UPDATE Aconfig SET LogFileName = 'Log_Gone' WHERE "
                                          "LogFileName = 'Log_Portable'")));
        if (workflow == TestedWorkflow::LotwUpload)
            run->config.log.qsoTable = QStringLiteral("Log_Gone");
        const QString before = run->log.dump({"Log_Main"});

        const QString message = run->errorOf(workflow);
        const QString shown = ended ? message : run->ui.messageTexts().join(QLatin1Char('\n'));
        QVERIFY2(shown.contains(said), qPrintable(shown));
        QCOMPARE(message.isNull(), !ended);
        if (workflow == TestedWorkflow::LotwDownload) {
            QCOMPARE(run->log.field("Log_Main", keys_[0], "LoTWRec").toInt(), -1);
            return;
        }
        // eQSL: K1ABC of the current log was posted before the missing table was met.
        if (workflow == TestedWorkflow::EqslDownload)
            QCOMPARE(run->log.field("Log_Main", keys_[0], "QSLReceQSLcc").toInt(), -1);
        else
            QCOMPARE(run->log.dump({"Log_Main"}), before);
        expectDatesKept(*run);
        QVERIFY(QDir(run->config.installPath + "LoTW Logs").isEmpty());
        QCOMPARE(simulator.requests().size(),
                 0 + (workflow == TestedWorkflow::EqslDownload ? 2 : 0));
    }

    // A file the run must write cannot be: the message names it, nothing is marked that the
    // file was needed for, and no since date moves.
    void fileCannotBeWritten_data() {
        QTest::addColumn<TestedWorkflow>("workflow");
        QTest::addColumn<QString>("obstructed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("marked");
        QTest::newRow("no Download folder, LoTW") << TestedWorkflow::LotwDownload << "Download/"
                                                  << "Download/lotwreport.adi" << false;
        QTest::newRow("no Download folder, eQSL") << TestedWorkflow::EqslDownload << "Download/"
                                                  << "Download/updateeQSLcc.adi" << false;
        QTest::newRow("LoTW Logs cannot be created") << TestedWorkflow::LotwUpload << "LoTW Logs/"
                                                     << "LoTW Logs/LoTW_ADIF_" << false;
        // The confirmed QSOs were posted before the unmatched list is written; they stay.
        QTest::newRow("program folder not writable, LoTW unmatched list")
            << TestedWorkflow::LotwDownload << "program/"
            << "program/LoTWErrorList.txt" << true;
        QTest::newRow("program folder not writable, eQSL unmatched list")
            << TestedWorkflow::EqslDownload << "program/"
            << "program/eQSLErrorList.txt" << true;
        QTest::newRow("program folder not writable, ignore list")
            << TestedWorkflow::IgnoreList << "program/"
            << "program/ignore.txt" << false;
        QTest::newRow("ignore list unreadable")
            << TestedWorkflow::EqslDownload << "program/ignore.txt"
            << "program/ignore.txt" << false;
    }
    void fileCannotBeWritten() {
        QFETCH(TestedWorkflow, workflow);
        QFETCH(QString, obstructed);
        QFETCH(QString, file);
        QFETCH(bool, marked);
        auto run = newRun();
        const QString root = obstructed.startsWith(QLatin1String("program"))
                                 ? run->profile.root() + QLatin1Char('/')
                                 : run->config.installPath;
        Obstruct(root + obstructed);
        const QString before = run->log.dump(run->allTables());

        const QString message = run->errorOf(workflow);
        QVERIFY2(message.contains(root + file), qPrintable(message));
        if (marked) {
            const QString flag =
                workflow == TestedWorkflow::LotwDownload ? "LoTWRec" : "QSLReceQSLcc";
            QCOMPARE(run->log.field("Log_Main", keys_[0], flag).toInt(), -1);
        } else {
            QCOMPARE(run->log.dump(run->allTables()), before);
        }
        expectDatesKept(*run);
    }

    // The disk fills up while a file is written: the error names the file, no QSO is marked
    // and nothing is sent on.
    void diskFull_data() {
        QTest::addColumn<TestedWorkflow>("workflow");
        QTest::addColumn<QString>("file");
        QTest::newRow("ADIF export") << TestedWorkflow::LotwUpload << "LoTW Logs/LoTW_ADIF_";
        QTest::newRow("LoTW report") << TestedWorkflow::LotwDownload << "Download/lotwreport.adi";
    }
    void diskFull() {
        QFETCH(TestedWorkflow, workflow);
        QFETCH(QString, file);
        auto run = newRun();
        for (int i = 0; i < 20; ++i)
            run->log.insert("Log_Main", {"DL1ABC", "2024-03-16", "12:00:00", 14, "FT8"});
        const QString before = run->log.dump(run->allTables());
        QString message;
        {
            const FileSizeLimit limit(400);
            message = run->errorOf(workflow);
        }
        QVERIFY2(message.contains(run->config.installPath + file), qPrintable(message));
        QVERIFY2(message.startsWith(QLatin1String("Cannot write")), qPrintable(message));
        QCOMPARE(run->log.dump(run->allTables()), before);
        QCOMPARE(RequestsTo(simulator.requests(), "/lotwuser/upload").size(), 0);
        QVERIFY(QDir(run->config.installPath + "LoTW Logs").entryList({"*.tq8"}).isEmpty());
        expectDatesKept(*run);
    }

    // The journal cannot be written: the run stops with the journal's message once the report is
    // saved or the export signed, before anything in the log changes, and nothing is uploaded.
    void journalCannotBeWritten_data() {
        QTest::addColumn<TestedWorkflow>("workflow");
        QTest::newRow("LoTW upload") << TestedWorkflow::LotwUpload;
        QTest::newRow("LoTW download") << TestedWorkflow::LotwDownload;
        QTest::newRow("eQSL download") << TestedWorkflow::EqslDownload;
    }
    void journalCannotBeWritten() {
        QFETCH(TestedWorkflow, workflow);
        auto run = newRun();
        const QString journal = run->profile.journal().file();
        Obstruct(journal);
        const QString before = run->log.dump(run->allTables());

        const QString message = run->errorOf(workflow);
        QVERIFY2(message.contains(journal), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("journal")), qPrintable(message));
        QCOMPARE(run->log.dump(run->allTables()), before);
        QCOMPARE(RequestsTo(simulator.requests(), "/lotwuser/upload").size(), 0);
        expectDatesKept(*run);
    }
};

QTEST_GUILESS_MAIN(TestStorageFaults)
#include "tst_storagefaults.moc"
