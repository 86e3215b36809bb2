/*
 * Runs a workflow either journaled from the start or with its writes first diverted into a
 * collector for preview. In preview mode the constructor installs a JournaledWrites on the
 * database, so writes are gathered rather than applied. Confirm detaches the collector, shows the
 * changes and, on Apply, starts the journaled run and writes the gathered changes after checking
 * each QSO again. The database holds at most one collector at a time, and the destructor detaches
 * it if confirm was never reached.
 */
#include "PreviewableRun.h"

#include "WorkflowContext.h"
#include "core/Error.h"
#include "hostlog/ChangePlan.h"
#include "hostlog/LogDatabase.h"

#include <QSet>

namespace qslsync {

namespace {

QString qsoOf(const JournalChange& change) {
    // The NUL separator keeps table and key apart, and lower-casing the table keeps case
    // differences from splitting one QSO into two.
    return change.table.toLower() + QChar(0) + change.key.toString();
}

QString qsoText(const JournalChange& change) {
    return QStringLiteral("%1 %2 %3 %4 in %5")
        .arg(change.callsign, change.qsoDate, change.band, change.mode, change.table);
}

// A QSO is written whole or not at all: one of its fields changed meanwhile, or gone, leaves
// all of them as they are.
struct RowCheck {
    QList<JournalChange> toWrite;
    QStringList leftAlone;
};

RowCheck checkRows(const QList<JournalChange>& changes, LogDatabase& log) {
    ChangePlan plan = PlanChanges(changes, log);
    QSet<QString> changedQsos;
    RowCheck check;
    // A QSO with any field changed since, or unwritable, is listed once and then excluded from
    // writing, even where its other fields could still be written.
    for (const QList<PlannedChange>* listed : {&plan.changedSince, &plan.cannotWrite}) {
        for (const PlannedChange& planned : *listed) {
            if (changedQsos.contains(qsoOf(planned.change)))
                continue;
            changedQsos.insert(qsoOf(planned.change));
            check.leftAlone << qsoText(planned.change);
        }
    }
    for (JournalChange& change : plan.toWrite) {
        if (!changedQsos.contains(qsoOf(change)))
            check.toWrite << std::move(change);
    }
    return check;
}

} // namespace

QString PreviewClosedText() {
    return QStringLiteral("Preview closed: nothing was written.");
}

PreviewableRun::PreviewableRun(WorkflowContext& context, const QString& workflow, bool preview)
    : context_(context), workflow_(workflow) {
    if (!preview) {
        run_.emplace(context_, workflow_);
        return;
    }
    // Only one collector may be attached at a time; a second one would capture the other run's
    // writes.
    if (context_.database.journaledWrites())
        throw Error(QStringLiteral("Another run is under way; wait until it has ended."));
    // Found now rather than after the user has looked the preview through.
    context_.journal.open();
    preview_ = std::make_unique<JournaledWrites>(context_.database);
    context_.database.setJournaledWrites(preview_.get());
}

PreviewableRun::~PreviewableRun() {
    if (preview_)
        context_.database.setJournaledWrites(nullptr);
}

bool PreviewableRun::confirm(const QStringList& unmatched, const QList<JournalChange>& shown) {
    if (!preview_)
        return true;
    const QList<JournalChange> collected = preview_->collected();
    // Detached before the dialog is shown, so nothing written from here on is collected.
    context_.database.setJournaledWrites(nullptr);
    preview_.reset();
    const ChangePreview preview{workflow_, shown.isEmpty() ? collected : shown, unmatched};
    if (!context_.ui.confirmPreview(preview))
        return false;
    run_.emplace(context_, workflow_);
    applyCollected(collected);
    return true;
}

void PreviewableRun::applyCollected(const QList<JournalChange>& collected) {
    if (collected.isEmpty())
        return;
    const RowCheck check = checkRows(collected, context_.database);
    run_->writeChanges(check.toWrite);
    if (!check.leftAlone.isEmpty())
        context_.ui.showMessage(
            MessageIcon::Information,
            QStringLiteral("%1 QSOs changed after the preview was made and are left as they "
                           "are:\n%2")
                .arg(check.leftAlone.size())
                .arg(check.leftAlone.join(QLatin1Char('\n'))));
}

JournaledRun& PreviewableRun::run() {
    if (!run_)
        throw Error(QStringLiteral("The run has not begun: nothing is written before the preview "
                                   "is applied."));
    return *run_;
}

void PreviewableRun::finish(const QString& detail) {
    if (run_)
        run_->finish(detail);
}

} // namespace qslsync
