#pragma once

// A block of work recorded in the journal as one run: every change it makes to the host logger's
// data (a field of a QSO, QSOs marked as sent, a since date) is in the journal before it is in
// the log, so that the History window lists it and "Undo this run" can put it back.
//
//   JournaledRun run(context, QStringLiteral("LoTW Download"));
//       Begins the run for the current log set, in context.journal. Throws Error, before
//       anything changes, when the journal cannot be written (in use, read-only, damaged, of a
//       newer version), so the workflow ends there with that message.
//   ... work as before: while the run lives, every row write through context.database is
//       journaled: QsoResult::post() and LogDatabase::markAsSent() ...
//   run.writeSinceDate(QStringLiteral("LotWDate_Date"), date);
//       Stores a since date in the host logger's registry as a change of the run (MoveSinceDate
//       in SinceDate.h does this and moves the window's date picker).
//   run.writeChanges(plan.toWrite);
//       Writes changes as the journal keeps them: an undo (PlanUndo), or changes planned
//       against the log as it is now (PlanChanges in hostlog/ChangePlan.h), such as clearing
//       LOTWSent of chosen QSOs. Plan first, so nothing changed since is overwritten.
//   run.finish(QStringLiteral("Confirmed: 12 QSO"));
//       Commits what is left and ends the run as completed, with its result line.
//
// Leaving the scope without finish() ends the run as failed when an exception is leaving it
// (what was written stays written and journaled; a write the log refused is marked as not
// applied), else as completed. run.id() names the run, for records that belong to it (the LoTW
// upload records); JournaledRun(context, workflow, undoes) is an undo of the run undoes.
//
// Writes are grouped into short transactions of the log and the journal: committed at least
// every 200 ms, and always before a since date moves and before every message box, Delay, HTTP
// request or process start (core/WaitPoint.h), so the host logger is never kept waiting while
// the user reads a message. run.flush() commits at once. One run at a time: a second
// JournaledRun on the same log database while one lives throws Error.

#include "core/WaitPoint.h"
#include "hostlog/JournaledWrites.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTimer>

namespace qslsync {

struct WorkflowContext;

class JournaledRun {
public:
    JournaledRun(WorkflowContext& context, const QString& workflow, qint64 undoes = 0);
    ~JournaledRun();
    JournaledRun(const JournaledRun&) = delete;
    JournaledRun& operator=(const JournaledRun&) = delete;

    qint64 id() const { return id_; }

    void writeSinceDate(const QString& registryValue, const QDate& date);
    void writeChanges(const QList<JournalChange>& changes);
    void flush();
    void finish(const QString& detail, RunOutcome outcome = RunOutcome::Completed);

private:
    WorkflowContext& context_;
    const int exceptionsAtStart_;
    qint64 id_ = 0;
    bool finished_ = false;
    JournaledWrites writes_;
    WaitListener flushBeforeWaiting_;
    QTimer batchTimer_;
};

} // namespace qslsync
