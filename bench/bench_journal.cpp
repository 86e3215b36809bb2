// The journal on its own, at the size of a large download: C confirmed QSOs spread over three
// logs of L QSOs each (SQLite stand-in on disk), each confirmation changing four fields (flag,
// date, grid, state), as a download that copies the grid and state writes them. It measures
//   record   the changes journaled in batches of B QSOs, each batch's fate settled with the next
//            (the journal's share of a run whose log writes are grouped the same way)
//   read     the run's changes read back, as the History window and undo read them
//   plan     the undo planned against the log set, after the changes were written to it
// and prints time and peak resident memory after each (peak memory only grows, so each figure
// holds the phases before it).
// Usage: bench_journal [C [L [B]]], by default 50000 100000 1000.
#include "LargeLogSet.h"
#include "PeakMemory.h"
#include "SqliteConnection.h"
#include "TestProfile.h"

#include "hostlog/Journal.h"
#include "hostlog/JournalUndo.h"
#include "hostlog/LogDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>

#include <cstdio>

using namespace qslsync;

namespace {

const QStringList tables{"Log_Main", "Log_Portable", "Log_Contest"};

void print(const char* phase, const QElapsedTimer& timer, qsizetype changes) {
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%-7s %8.2f s  %6.2f us/change  peak %6.1f MB\n", phase, seconds,
                seconds * 1e6 / double(changes), PeakMemoryKiB() / 1024.0);
    std::fflush(stdout);
}

// The changes a download confirming these QSOs would make: four fields each.
QList<JournalChange> changesOf(SqliteConnection& log, const QString& table, qlonglong key) {
    QSqlQuery row =
        log.run(QStringLiteral("SELECT Callsign, QSODate, DigiBand, QSOMode FROM [%1] WHERE ID = ?")
                    .arg(table),
                {key});
    row.next();
    JournalChange change;
    change.table = table;
    change.key = key;
    change.callsign = row.value(0).toString();
    change.qsoDate = row.value(1).toString();
    change.band = row.value(2).toString();
    change.mode = row.value(3).toString();
    QList<JournalChange> changes;
    const QList<std::tuple<QString, QVariant, QVariant>> fields{
        {"LoTWRec", qlonglong(0), -1},
        {"LoTWRecDate", QVariant(), "2026-06-01 12:00:00"},
        {"Grid", QVariant(), "FN31"},
        {"State", QVariant(), "NY"}};
    for (const auto& [field, oldValue, newValue] : fields) {
        change.field = field;
        change.oldValue = oldValue;
        change.newValue = newValue;
        changes << change;
    }
    return changes;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    // The log set is filled by a process of its own, so that the generator's memory does not
    // count in the figures.
    if (args.size() == 4 && args.at(1) == QLatin1String("--fill")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(args.at(2));
        db.open();
        LargeLogSet().fill(db, tables, QStringLiteral("Home"), args.at(3).toInt());
        return 0;
    }
    const int confirmed = args.size() > 1 ? args.at(1).toInt() : 50000;
    const int logSize = args.size() > 2 ? args.at(2).toInt() : 100000;
    const int batch = args.size() > 3 ? args.at(3).toInt() : 1000;

    TestProfile profile(0);
    const QString logFile = profile.profile().databaseFile;
    if (QProcess::execute(application.applicationFilePath(),
                          {QStringLiteral("--fill"), logFile, QString::number(logSize)}) != 0) {
        std::fprintf(stderr, "filling the log set failed\n");
        return 1;
    }
    std::printf("%d confirmations, 4 fields each, against 3 x %d QSOs; batches of %d QSOs\n",
                confirmed, logSize, batch);
    std::printf("start            peak %6.1f MB\n", PeakMemoryKiB() / 1024.0);

    Journal journal(profile.root() + QStringLiteral("/journal.sqlite"));
    const qint64 run = journal.beginRun(QStringLiteral("LoTW download"), QStringLiteral("Home"));
    SqliteConnection log(logFile);
    QElapsedTimer timer;
    qsizetype recorded = 0;
    qint64 journalNs = 0;
    SettledChanges settled;
    QList<JournalChange> pending;
    for (int i = 0; i < confirmed; ++i) {
        pending << changesOf(log, tables.at(i % 3), i / 3 + 1);
        if (pending.size() < batch * 4 && i + 1 < confirmed)
            continue;
        timer.start();
        journal.record(run, pending, settled);
        journalNs += timer.nsecsElapsed();
        settled = {};
        log.run(QStringLiteral("BEGIN"));
        for (const JournalChange& change : pending) {
            log.run(QStringLiteral("UPDATE [%1] SET [%2] = ? WHERE ID = ?")
                        .arg(change.table, change.field),
                    {change.newValue, change.key});
            settled.applied << change.id;
        }
        log.run(QStringLiteral("COMMIT"));
        recorded += pending.size();
        pending.clear();
    }
    timer.start();
    journal.settle(settled);
    journal.finishRun(run, RunOutcome::Completed);
    journalNs += timer.nsecsElapsed();
    std::printf("record  %8.2f s  %6.2f us/change  peak %6.1f MB\n", journalNs / 1e9,
                journalNs / 1e3 / double(recorded), PeakMemoryKiB() / 1024.0);

    timer.start();
    const qsizetype read = journal.changesOf(run).size();
    print("read", timer, read);

    LogDatabase database;
    database.openFile(logFile);
    timer.start();
    const UndoPlan plan = PlanUndo(journal, run, database);
    print("plan", timer, recorded);
    std::printf("%s\n", qPrintable(plan.confirmation().section(QLatin1Char('\n'), 0, 0)));
    return 0;
}
