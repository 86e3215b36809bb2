// The workflows as journaled runs, against the simulator and the profile's SQLite log: every
// change is in the journal before the log commits it, a journal that cannot be written stops the
// run before anything changes, the log is never left locked while a message waits, undo puts back
// exactly the run's changes, and a preview writes nothing until "Apply".
#include "Simulator.h"
#include "WorkflowRun.h"
#include "core/Error.h"
#include "hostlog/DayNumber.h"
#include "hostlog/JournalUndo.h"
#include "services/EqslDownload.h"
#include "services/LotwDownload.h"
#include "services/UndoRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <unistd.h>

using namespace qslsync;

namespace {

const QString sinceValue = QStringLiteral("LotWDate_Date");
// The since date stored before each run: 1 January 2024.
const QString sinceBefore = QStringLiteral("45292");

QJsonObject LotwConfirmation(const QString& call, const QString& date) {
    return QJsonObject{{"CALL", call},          {"BAND", "20M"},
                       {"MODE", "FT8"},         {"QSO_DATE", QString(date).remove('-')},
                       {"TIME_ON", "120000"},   {"APP_LoTW_RXQSL", "2024-03-20 10:00:00"},
                       {"GRIDSQUARE", "FN42AB"}};
}

QJsonObject EqslConfirmation(const QString& call, const QString& date) {
    return QJsonObject{{"CALL", call},      {"BAND", "20M"},
                       {"MODE", "FT8"},     {"QSO_DATE", QString(date).remove('-')},
                       {"TIME_ON", "1200"}, {"EQSL_QSLRDATE", "20240320"}};
}

// A statement on the profile's log through a connection of its own, as the host logger would
// run it; false when the log refused it (locked, for one).
bool ExecOnLog(const QString& file, const QString& statement) {
    const QString name = QStringLiteral("host-logger-statement");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Not the five seconds the program waits: a locked log is told at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
        ok = db.open() && QSqlQuery(db).exec(statement);
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// What a test looks at in a change: where, which field, from what to what, and its fate.
QString ChangeText(const JournalChange& change) {
    static const QStringList states{"pending", "applied", "not applied"};
    return QStringLiteral("%1 %2 %3: %4 -> %5 (%6)")
        .arg(change.table, change.key.toString(), change.field, change.oldValue.toString(),
             change.newValue.toString(), states.at(int(change.state)));
}

QStringList ChangeTexts(const QList<JournalChange>& changes) {
    QStringList texts;
    for (const JournalChange& change : changes)
        texts << ChangeText(change);
    return texts;
}

} // namespace

class TestJournaledRuns : public QObject {
    Q_OBJECT

    Simulator simulator;
    const QString now = QStringLiteral("2024-04-01 09:30:00");

    // A fresh profile with W1AW and K1ABC in Main and DL1XYZ in Portable, all worked on 1 March
    // 2024 on 20 m FT8 and unconfirmed; LoTW and eQSL confirm the three and one QSO no log holds.
    struct Run {
        std::unique_ptr<WorkflowRun> run;
        qint64 w1aw = 0;
        qint64 k1abc = 0;
        qint64 dl1xyz = 0;
    };
    Run newRun() {
        Run r;
        r.run = std::make_unique<WorkflowRun>(simulator.settings());
        WorkflowRun& run = *r.run;
        run.clock.utc = QDateTime(QDate(2024, 4, 1), QTime(9, 30), Qt::UTC);
        run.profile.setRegistryValue(QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/") + sinceValue,
                                     sinceBefore);
        run.profile.setRegistryValue(QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/eQSLDate_Date"),
                                     sinceBefore);
        r.w1aw = run.log.insert("Log_Main", Qso("W1AW", "2024-03-01", "12:00", 14, "FT8"));
        r.k1abc = run.log.insert("Log_Main", Qso("K1ABC", "2024-03-01", "12:00", 14, "FT8"));
        r.dl1xyz = run.log.insert("Log_Portable", Qso("DL1XYZ", "2024-03-01", "12:00", 14, "FT8"));
        return r;
    }
    void serve(const QJsonArray& faults = {}) {
        QJsonArray lotw;
        QJsonArray eqsl;
        for (const char* call : {"W1AW", "K1ABC", "DL1XYZ", "ZZ9ZZZ"}) {
            lotw << LotwConfirmation(call, "2024-03-01");
            eqsl << EqslConfirmation(call, "2024-03-01");
        }
        simulator.serve(QJsonObject{
            {"lotw", QJsonObject{{"login", "n0call"},
                                 {"password", "demo-lotw-pass"},
                                 {"confirmations", lotw}}},
            {"eqsl",
             QJsonObject{{"username", "N0CALL"}, {"password", "demo-eqsl-pass"}, {"inbox", eqsl}}},
            {"faults", faults}});
    }
    static QString registrySince(const WorkflowRun& run, const QString& value = sinceValue) {
        return run.registryValue(value).toString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText())); }
    void init() { serve(); }

    // The log refuses the write of K1ABC after W1AW's went through: the run ends with the log's
    // error, W1AW's changes are in the log and applied in the journal, K1ABC's are in the journal
    // as not applied and not in the log, and the since date stays.
    void aRefusedWriteIsRecordedAsNotApplied() {
        Run r = newRun();
        WorkflowRun& run = *r.run;
        QVERIFY(ExecOnLog(run.profile.profile().databaseFile,
                          QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Log_Main WHEN "
                                         "OLD.ID = %1 BEGIN SELECT RAISE(ABORT, 'refused by the "
                                         "test'); END")
                              .arg(r.k1abc)));
        WorkflowContext context = run.context();
        QVERIFY_THROWS_EXCEPTION(Error, RunLotwDownload(context));

        const QList<JournalRun> runs = run.profile.journal().runs();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].workflow, QStringLiteral("LoTW Download"));
        QCOMPARE(runs[0].outcome, RunOutcome::Failed);
        const QString w1aw = QString::number(r.w1aw);
        const QString k1abc = QString::number(r.k1abc);
        QCOMPARE(
            ChangeTexts(run.profile.journal().changesOf(runs[0].id)),
            QStringList({"Log_Main " + w1aw + " LoTWRec: 0 -> -1 (applied)",
                         "Log_Main " + w1aw + " LoTWRecDate:  -> " + now + " (applied)",
                         "Log_Main " + k1abc + " LoTWRec: 0 -> -1 (not applied)",
                         "Log_Main " + k1abc + " LoTWRecDate:  -> " + now + " (not applied)"}));
        QCOMPARE(run.log.field("Log_Main", r.w1aw, "LoTWRec").toInt(), -1);
        QCOMPARE(run.log.field("Log_Main", r.k1abc, "LoTWRec").toInt(), 0);
        QVERIFY(run.log.field("Log_Main", r.k1abc, "LoTWRecDate").isNull());
        QCOMPARE(registrySince(run), sinceBefore);
    }

    // The journal has taken a batch, then the log cannot commit it (the host logger holds it
    // open for reading): the changes stay out of the log and the journal marks them as not
    // applied.
    void aLogCommitThatFailsAfterTheJournalLeavesTheChangesNotApplied() {
        Run r = newRun();
        WorkflowRun& run = *r.run;
        const QString reader = QStringLiteral("host-logger-reading");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), reader);
            db.setDatabaseName(run.profile.profile().databaseFile);
            QVERIFY(db.open());
            QVERIFY(db.transaction());
            QSqlQuery reading(db);
            QVERIFY(reading.exec(QStringLiteral("SELECT * FROM Log_Main")));
            QVERIFY(reading.next());

            WorkflowContext context = run.context();
            try {
                RunLotwDownload(context);
                QFAIL("the run went on with a log that did not take its changes");
            } catch (const Error& error) {
                QVERIFY2(error.message().contains(QLatin1String("did not take")),
                         qPrintable(error.message()));
            }
            reading.finish();
            db.rollback();
        }
        QSqlDatabase::removeDatabase(reader);

        const QList<JournalRun> runs = run.profile.journal().runs();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].outcome, RunOutcome::Failed);
        const QList<JournalChange> changes = run.profile.journal().changesOf(runs[0].id);
        QVERIFY(!changes.isEmpty());
        for (const JournalChange& change : changes)
            QVERIFY2(change.state == ChangeState::NotApplied, qPrintable(ChangeText(change)));
        for (const qint64 id : {r.w1aw, r.k1abc})
            QCOMPARE(run.log.field("Log_Main", id, "LoTWRec").toInt(), 0);
        QCOMPARE(registrySince(run), sinceBefore);
    }

    // A journal that cannot be written: a clear message naming it, and no run starts: the report
    // is fetched and saved, then the run stops before its first change; the log and the since
    // date stay as they were.
    void aJournalThatCannotBeWrittenStopsTheRun_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("said");
        QTest::newRow("not SQLite") << "text"
                                    << "not an SQLite database";
        QTest::newRow("another program's database") << "foreign"
                                                    << "another SQLite database";
        QTest::newRow("damaged") << "damaged"
                                 << "damaged";
        QTest::newRow("newer version") << "newer"
                                       << "newer version";
        QTest::newRow("read-only") << "read-only"
                                   << "cannot be written";
        QTest::newRow("in use") << "locked"
                                << "in use by another program";
    }
    void aJournalThatCannotBeWrittenStopsTheRun() {
        QFETCH(QString, problem);
        QFETCH(QString, said);
        if (problem == QLatin1String("read-only") && geteuid() == 0)
            QSKIP("the file's permissions do not stop root");
        Run r = newRun();
        WorkflowRun& run = *r.run;
        const QString file = run.profile.root() + QStringLiteral("/bad/journal.sqlite");
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QString holder = QStringLiteral("journal-holder");
        {
            QSqlDatabase held;
            if (problem == QLatin1String("text") || problem == QLatin1String("damaged")) {
                QFile bad(file);
                QVERIFY(bad.open(QIODevice::WriteOnly));
                if (problem == QLatin1String("damaged"))
                    bad.write(QByteArray("SQLite format 3\0", 16));
                bad.write(QByteArray(4096, 'x'));
            } else if (problem == QLatin1String("foreign")) {
                QVERIFY(ExecOnLog(file, QStringLiteral("CREATE TABLE contacts (call TEXT)")));
            } else {
                Journal(file).open();
                if (problem == QLatin1String("newer"))
                    QVERIFY(ExecOnLog(file, QStringLiteral("PRAGMA user_version = 99")));
                if (problem == QLatin1String("read-only"))
                    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser));
                if (problem == QLatin1String("locked")) {
                    held = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
                    held.setDatabaseName(file);
                    QVERIFY(held.open());
                    QVERIFY(QSqlQuery(held).exec(QStringLiteral("BEGIN EXCLUSIVE")));
                }
            }
            const QString logBefore = run.log.dump(run.allTables());
            Journal journal(file);
            WorkflowContext context{run.config, run.database, run.ui, run.services, journal};
            try {
                RunLotwDownload(context);
                QFAIL("the run started with a journal that cannot be written");
            } catch (const Error& error) {
                QVERIFY2(error.message().contains(said), qPrintable(error.message()));
                QVERIFY2(error.message().contains(file), qPrintable(error.message()));
            }
            QCOMPARE(run.log.dump(run.allTables()), logBefore);
            QCOMPARE(registrySince(run), sinceBefore);
            QCOMPARE(run.ui.lotwDownload.since, QDate(2024, 1, 1));
            if (held.isOpen())
                QSqlQuery(held).exec(QStringLiteral("ROLLBACK"));
            held.close();
        }
        QSqlDatabase::removeDatabase(holder);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }

    // While a message waits for the user, what the run wrote before it is committed in the
    // journal and in the log, and the host logger can write to its log.
    void nothingIsHeldOpenWhileAMessageWaits() {
        Run r = newRun();
        WorkflowRun& run = *r.run;
        // A report without its end mark: the warning comes after the matching.
        serve(QJsonArray{QJsonObject{{"path", "/lotwuser/lotwreport.adi"},
                                     {"status", 200},
                                     {"body", "ARRL Logbook of the World Status Report\n<EOH>\n"
                                              "<CALL:4>W1AW <BAND:3>20M <MODE:3>FT8 "
                                              "<QSO_DATE:8>20240301 <TIME_ON:6>120000 "
                                              "<QSL_RCVD:1>Y <EOR>\n"}}});
        bool looked = false;
        run.ui.onMessage = [&](const RecordingUi::Message&) {
            looked = true;
            QCOMPARE(run.log.field("Log_Main", r.w1aw, "LoTWRec").toInt(), -1);
            Journal reader(run.profile.journal().file());
            const QList<JournalRun> runs = reader.runs();
            QCOMPARE(runs.size(), 1);
            const QList<JournalChange> changes = reader.changesOf(runs[0].id);
            QCOMPARE(changes.size(), 2);
            for (const JournalChange& change : changes)
                QCOMPARE(change.state, ChangeState::Applied);
            QVERIFY(ExecOnLog(
                run.profile.profile().databaseFile,
                QStringLiteral("UPDATE Log_Main SET State = 'NY' WHERE ID = %1").arg(r.k1abc)));
        };
        WorkflowContext context = run.context();
        RunLotwDownload(context);
        QVERIFY(looked);
        QVERIFY(run.ui.messageTexts().join('\n').contains(QLatin1String("incomplete")));
        QCOMPARE(run.log.field("Log_Main", r.k1abc, "State").toString(), QStringLiteral("NY"));
    }

    // A whole download moves the since date as a change of the run; undo puts it back only
    // while it still holds the run's date, and the window's picker follows.
    void undoPutsTheSinceDateBackOnlyWhileItHoldsTheRunsDate_data() {
        QTest::addColumn<bool>("movedSince");
        QTest::newRow("still the run's date") << false;
        QTest::newRow("moved since") << true;
    }
    void undoPutsTheSinceDateBackOnlyWhileItHoldsTheRunsDate() {
        QFETCH(bool, movedSince);
        Run r = newRun();
        WorkflowRun& run = *r.run;
        WorkflowContext context = run.context();
        RunLotwDownload(context);
        const QString runsDate = DayNumberText(QDate(2024, 4, 1));
        QCOMPARE(registrySince(run), runsDate);
        QCOMPARE(run.ui.lotwDownload.since, QDate(2024, 4, 1));
        const qint64 runId = run.profile.journal().runs().first().id;
        const QList<JournalChange> changes = run.profile.journal().changesOf(runId);
        QCOMPARE(ChangeText(changes.last()),
                 QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW  LotWDate_Date: %1 -> "
                                "%2 (applied)")
                     .arg(sinceBefore, runsDate));

        if (movedSince)
            run.profile.setRegistryValue(
                QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/") + sinceValue, "45400");
        const UndoPlan plan = PlanUndo(run.profile.journal(), runId, run.database);
        QCOMPARE(plan.confirmation().contains(QLatin1String("the since date")), !movedSince);
        UndoRun(context, plan);
        QCOMPARE(registrySince(run), movedSince ? QStringLiteral("45400") : sinceBefore);
        QCOMPARE(run.ui.lotwDownload.since, movedSince ? QDate(2024, 4, 1) : QDate(2024, 1, 1));
    }

    // Undo puts back exactly the run's changes, in both logs, and leaves a field the host logger
    // changed since, and every field the run never touched.
    void undoPutsBackExactlyTheRunsChanges() {
        Run r = newRun();
        WorkflowRun& run = *r.run;
        QVERIFY(ExecOnLog(
            run.profile.profile().databaseFile,
            QStringLiteral("UPDATE Log_Main SET Grid = 'JO01' WHERE ID = %1").arg(r.w1aw)));
        run.ui.copy.grid = true;
        const QString before = run.log.dump(run.allTables());
        WorkflowContext context = run.context();
        RunLotwDownload(context);
        const qint64 runId = run.profile.journal().runs().first().id;
        QCOMPARE(run.log.field("Log_Main", r.w1aw, "Grid").toString(), QStringLiteral("FN42AB"));

        // The host logger: K1ABC's grid corrected, W1AW's state filled in.
        QVERIFY(ExecOnLog(
            run.profile.profile().databaseFile,
            QStringLiteral("UPDATE Log_Main SET Grid = 'FN31' WHERE ID = %1").arg(r.k1abc)));
        QVERIFY(ExecOnLog(
            run.profile.profile().databaseFile,
            QStringLiteral("UPDATE Log_Main SET State = 'CT' WHERE ID = %1").arg(r.w1aw)));
        const UndoPlan plan = PlanUndo(run.profile.journal(), runId, run.database);
        QCOMPARE(plan.confirmation(),
                 QStringLiteral("Put back 8 changes in 2 logs and the since date\n"
                                "Left as they are, changed since by the host logger or a later "
                                "run: 1"));
        UndoRun(context, plan);

        // As before the run, but for what the host logger did since.
        QVERIFY(ExecOnLog(
            run.profile.profile().databaseFile,
            QStringLiteral("UPDATE Log_Main SET State = NULL WHERE ID = %1").arg(r.w1aw)));
        QCOMPARE(run.log.field("Log_Main", r.k1abc, "Grid").toString(), QStringLiteral("FN31"));
        QVERIFY(ExecOnLog(
            run.profile.profile().databaseFile,
            QStringLiteral("UPDATE Log_Main SET Grid = NULL WHERE ID = %1").arg(r.k1abc)));
        QCOMPARE(run.log.dump(run.allTables()), before);

        const QList<JournalRun> runs = run.profile.journal().runs();
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].workflow, QStringLiteral("Undo"));
        QCOMPARE(runs[0].undoes, runId);
        QCOMPARE(runs[0].changes, 9);
        QCOMPARE(runs[1].undoneBy, runs[0].id);
    }

    // Undo of a run whose log table no longer exists lists those changes as not restorable and
    // puts back the rest.
    void undoWithALogGoneRestoresTheRest() {
        Run r = newRun();
        WorkflowRun& run = *r.run;
        RecordingUi& ui = run.ui;
        WorkflowContext context = run.context();
        RunEqslDownload(context);
        QCOMPARE(ui.result(ResultLabel::Eqsl), QStringLiteral("Confirmed: 3 QSO"));
        const qint64 runId = run.profile.journal().runs().first().id;
        QVERIFY(ExecOnLog(run.profile.profile().databaseFile,
                          QStringLiteral("DROP TABLE Log_Portable")));

        const UndoPlan plan = PlanUndo(run.profile.journal(), runId, run.database);
        QCOMPARE(plan.confirmation(),
                 QStringLiteral("Put back 2 changes in 1 log and the since date\n"
                                "Cannot be put back, their log table, field or QSO is gone: 1"));
        QCOMPARE(plan.changes.cannotWrite.size(), 1);
        QCOMPARE(plan.changes.cannotWrite[0].change.table, QStringLiteral("Log_Portable"));
        UndoRun(context, plan);
        for (const qint64 id : {r.w1aw, r.k1abc})
            QCOMPARE(run.log.field("Log_Main", id, "QSLReceQSLcc").toInt(), 0);
        QCOMPARE(registrySince(run, QStringLiteral("eQSLDate_Date")), sinceBefore);
    }

    // With "Preview changes first" a run fetches and matches but writes nothing: the preview
    // lists every change (a QSO confirmed twice in the report once) and the unmatched
    // confirmation; "Cancel" leaves the log, the since date and the journal as they were.
    void previewThenCancelWritesNothing_data() {
        QTest::addColumn<bool>("lotw");
        QTest::newRow("LoTW Download") << true;
        QTest::newRow("eQSL Download") << false;
    }
    void previewThenCancelWritesNothing() {
        QFETCH(bool, lotw);
        Run r = newRun();
        WorkflowRun& run = *r.run;
        (lotw ? run.ui.lotwDownload : run.ui.eqslDownload).preview = true;
        const QString before = run.log.dump(run.allTables());
        WorkflowContext context = run.context();
        lotw ? RunLotwDownload(context) : RunEqslDownload(context);

        QCOMPARE(run.ui.previews.size(), 1);
        const ChangePreview& preview = run.ui.previews.first();
        const QString field = lotw ? QStringLiteral("LoTWRec") : QStringLiteral("QSLReceQSLcc");
        QStringList listed;
        for (const JournalChange& change : preview.changes)
            if (change.field == field)
                listed << change.callsign + ' ' + change.table;
        QCOMPARE(listed, QStringList({"W1AW Log_Main", "K1ABC Log_Main", "DL1XYZ Log_Portable"}));
        QCOMPARE(preview.changes.size(), lotw ? 6 : 3);
        QCOMPARE(preview.unmatched.size(), 1);
        QVERIFY(preview.unmatched.first().contains(QLatin1String("ZZ9ZZZ")));

        QCOMPARE(run.log.dump(run.allTables()), before);
        QCOMPARE(registrySince(run, lotw ? sinceValue : QStringLiteral("eQSLDate_Date")),
                 sinceBefore);
        QCOMPARE((lotw ? run.ui.lotwDownload : run.ui.eqslDownload).since, QDate(2024, 1, 1));
        QCOMPARE(run.profile.journal().runs().size(), 0);
        QVERIFY(run.opened.isEmpty());
        QCOMPARE(run.ui.result(lotw ? ResultLabel::LotwDownload : ResultLabel::Eqsl),
                 QStringLiteral("Preview closed: nothing was written."));
    }

    // "Apply" writes exactly what the preview showed, as one journaled run, and then the since
    // date moves; a QSO the host logger changed while the preview was open is left alone and
    // listed.
    void applyWritesExactlyThePreview() {
        Run r = newRun();
        WorkflowRun& run = *r.run;
        run.ui.lotwDownload.preview = true;
        run.ui.copy.grid = true;
        // Confirmed twice in the report: changed once.
        serve();
        QJsonArray lotw;
        for (const char* call : {"W1AW", "K1ABC", "DL1XYZ", "W1AW", "ZZ9ZZZ"})
            lotw << LotwConfirmation(call, "2024-03-01");
        simulator.configure(QJsonObject{{"lotw", QJsonObject{{"login", "n0call"},
                                                             {"password", "demo-lotw-pass"},
                                                             {"confirmations", lotw}}}});
        run.ui.onPreview = [&](const ChangePreview&) {
            return ExecOnLog(
                run.profile.profile().databaseFile,
                QStringLiteral("UPDATE Log_Main SET Grid = 'FN31' WHERE ID = %1").arg(r.k1abc));
        };
        WorkflowContext context = run.context();
        RunLotwDownload(context);

        QCOMPARE(run.ui.previews.size(), 1);
        QList<JournalChange> shown = run.ui.previews.first().changes;
        QCOMPARE(shown.size(), 9);
        const QList<JournalRun> runs = run.profile.journal().runs();
        QCOMPARE(runs.size(), 1);
        QList<JournalChange> written = run.profile.journal().changesOf(runs[0].id);
        // The since date moves after the QSOs, as after a normal run.
        QCOMPARE(written.last().kind, ChangeKind::SinceDate);
        written.removeLast();
        shown.removeIf([&](const JournalChange& change) {
            return change.key.toLongLong() == r.k1abc && change.table == "Log_Main";
        });
        for (JournalChange& change : shown)
            change.state = ChangeState::Applied;
        QCOMPARE(ChangeTexts(written), ChangeTexts(shown));

        QCOMPARE(run.log.field("Log_Main", r.w1aw, "LoTWRec").toInt(), -1);
        QCOMPARE(run.log.field("Log_Main", r.k1abc, "LoTWRec").toInt(), 0);
        QCOMPARE(run.log.field("Log_Main", r.k1abc, "Grid").toString(), QStringLiteral("FN31"));
        QCOMPARE(run.log.field("Log_Portable", r.dl1xyz, "LoTWRec").toInt(), -1);
        const QString message = run.ui.messageTexts().join('\n');
        QVERIFY2(message.contains(QLatin1String("K1ABC 2024-03-01")), qPrintable(message));
        QCOMPARE(registrySince(run), DayNumberText(QDate(2024, 4, 1)));
        QCOMPARE(run.ui.lotwDownload.since, QDate(2024, 4, 1));
        QCOMPARE(run.ui.result(ResultLabel::LotwDownload), QStringLiteral("Confirmed: 4 QSO"));
        QCOMPARE(run.opened.size(), 1);
    }
};

QTEST_MAIN(TestJournaledRuns)
#include "tst_journaledruns.moc"
