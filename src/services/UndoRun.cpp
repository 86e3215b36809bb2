/*
 * Undoes a run by opening a journaled run named "Undo" tied to the planned run's id and writing
 * the plan's changes. It then moves the window's date picker for each since-date change it can
 * place, and finishes the run with the plan's first confirmation line as its result.
 */
#include "UndoRun.h"

#include "JournaledRun.h"
#include "SinceDate.h"
#include "WorkflowContext.h"
#include "hostlog/DayNumber.h"
#include "hostlog/JournalUndo.h"

namespace qslsync {

QString UndoRun(WorkflowContext& context, const UndoPlan& plan) {
    JournaledRun run(context, QStringLiteral("Undo"), plan.runId);
    run.writeChanges(plan.changes.toWrite);
    for (const JournalChange& change : plan.changes.toWrite) {
        if (change.kind != ChangeKind::SinceDate)
            continue;
        const std::optional<SinceDate> which = SinceDateOfValue(change.field);
        if (!which)
            continue;
        // The registry holds what the host logger reads at its start; the picker shows it.
        const QDate date = DateFromDayNumber(ParseDayNumber(change.newValue.toString()));
        // A value that parses to no valid date leaves the picker where it is; the change itself is
        // already written.
        if (date.isValid())
            context.ui.setSinceDate(*which, date);
    }
    // Only the first line of the confirmation is kept, so a result stays one line however long the
    // confirmation text is.
    const QString result = QStringLiteral("Run %1 undone: %2.")
                               .arg(plan.runId)
                               .arg(plan.confirmation().section(QLatin1Char('\n'), 0, 0));
    run.finish(result);
    return result;
}

} // namespace qslsync
