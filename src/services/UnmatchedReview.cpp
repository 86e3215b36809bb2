/*
 * Resolves unmatched confirmations in place. OfferUnmatched stores a download's unmatched list
 * stamped with the current log set and asks the window to show it. ReviewUnmatched reads it back,
 * refuses it for another log set, and pairs each confirmation with candidates from one
 * CandidateFinder. ConfirmTicked checks every tick's log set, builds one row action per service,
 * applies them in a single journaled run, then removes the resolved confirmations from the kept
 * lists and reports QSOs it left alone.
 */
#include "UnmatchedReview.h"

#include "CandidateAction.h"
#include "JournaledRun.h"
#include "UnmatchedList.h"
#include "WorkflowContext.h"
#include "core/Error.h"
#include "core/EventPump.h"
#include "hostlog/RefreshHostLog.h"

#include <map>

namespace qslsync {

namespace {

// The kept list belongs to the log set it was matched against: another log's QSOs are no
// candidates for it (another station's log, most likely).
void checkLogSet(const WorkflowContext& context, ReportForm form, const QString& logSet) {
    // An exact text comparison: a log set differing only in case counts as another.
    if (logSet == context.config.log.logSet)
        return;
    throw Error(QStringLiteral("The unmatched %1 confirmations were downloaded for the log set "
                               "\"%2\", but the current log belongs to \"%3\". Select a log of "
                               "\"%2\" in Morvex_Log and try again.")
                    .arg(ServiceName(form), logSet, context.config.log.logSet));
}

// Gives the form shown in ConfirmOutcome::leftAlone, "N0CALL 2026-03-01 in Log_Main".
QString qsoText(const Candidate& candidate) {
    return QStringLiteral("%1 %2 in %3")
        .arg(candidate.call, candidate.date.toString(Qt::ISODate), candidate.table);
}

} // namespace

void OfferUnmatched(WorkflowContext& context, ReportForm form, const QList<ReportQso>& listed) {
    // Stored even when empty, so a previous list is removed and the window is not asked to show
    // anything.
    KeepUnmatched(form, KeptUnmatched{context.config.log.logSet, listed});
    if (!listed.isEmpty())
        context.ui.showUnmatched(form);
}

QList<UnmatchedConfirmation> ReviewUnmatched(WorkflowContext& context, ReportForm form) {
    const KeptUnmatched kept = ReadKeptUnmatched(form);
    if (kept.confirmations.isEmpty())
        return {};
    // Checked only after the empty case, so a list that is empty never throws for a changed log
    // set.
    checkLogSet(context, form, kept.logSet);
    const CandidateFinder finder = FinderOfLogSet(context, form);
    QList<UnmatchedConfirmation> review;
    review.reserve(kept.confirmations.size());
    EventPump handleEvents;
    for (const ReportQso& confirmation : kept.confirmations) {
        review.append({form, kept.logSet, confirmation, finder.candidatesFor(confirmation)});
        handleEvents();
    }
    return review;
}

ConfirmOutcome ConfirmTicked(WorkflowContext& context, const QList<TickedCandidate>& ticked) {
    // Every tick is checked before any action is built or any QSO touched, so a wrong log set
    // changes nothing.
    for (const TickedCandidate& tick : ticked)
        checkLogSet(context, tick.form, tick.logSet);
    // Both actions first: the LoTW one refuses a county field that is no column before any QSO
    // changes.
    std::map<ReportForm, ConfirmationAction> actions;
    // One action per service, built before the run starts, however many ticks share it.
    for (const TickedCandidate& tick : ticked) {
        if (!actions.contains(tick.form))
            actions.emplace(tick.form, ConfirmationActionOf(context, tick.form));
    }
    ConfirmOutcome outcome;
    // What was confirmed leaves the lists also when an error ends the run half way.
    const auto removeResolved = [&] {
        for (const auto& [form, confirmations] : outcome.resolved)
            RemoveFromUnmatched(form, confirmations);
    };
    try {
        JournaledRun run(context, QStringLiteral("Unmatched confirmations"));
        for (const TickedCandidate& tick : ticked) {
            // False means the QSO is gone or no longer shows the offered call and date; it goes to
            // leftAlone and resolves nothing.
            if (!ApplyToCandidate(context.database, tick.candidate, tick.confirmation,
                                  actions.at(tick.form))) {
                outcome.leftAlone << qsoText(tick.candidate);
                continue;
            }
            ++outcome.confirmed;
            QList<ReportQso>& resolved = outcome.resolved[tick.form];
            // Several QSOs ticked for one confirmation each count in confirmed, but the
            // confirmation is listed once for removal.
            if (!resolved.contains(tick.confirmation))
                resolved << tick.confirmation;
        }
        run.finish(ConfirmedText(outcome));
    } catch (const Error&) {
        // What was applied before the error is taken out of the lists before the error goes on to
        // the caller.
        removeResolved();
        throw;
    }
    removeResolved();
    if (!outcome.leftAlone.isEmpty())
        context.ui.showMessage(
            MessageIcon::Information,
            QStringLiteral("%1 ticked QSOs were left as they are: they are gone, or Morvex_Log "
                           "changed their call or date since they were offered. Open the list "
                           "again to see the QSOs as they are now.\n%2")
                .arg(outcome.leftAlone.size())
                .arg(outcome.leftAlone.join(QLatin1Char('\n'))));
    // Runs only on success, after the lists are updated and any message shown.
    RefreshHostLog();
    return outcome;
}

QString ConfirmedText(const ConfirmOutcome& outcome) {
    // Three confirmed QSOs give "Confirmed: 3 QSO".
    return QStringLiteral("Confirmed: %1 QSO").arg(outcome.confirmed);
}

} // namespace qslsync
