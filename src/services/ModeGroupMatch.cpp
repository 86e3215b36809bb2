/*
 * Retries the confirmations still unmatched after the exact match, looking them up in the log set
 * with the mode loosened. The row action is applied only when exactly one candidate is found, and
 * it differs by mode alone. Everything else is carried forward as unmatched. The counts and the
 * unmatched list are updated in the caller's outcome.
 */
#include "ModeGroupMatch.h"

#include "CandidateAction.h"
#include "WorkflowContext.h"
#include "core/Error.h"
#include "core/EventPump.h"

#include <optional>

namespace qslsync {

void MatchWithinModeGroup(WorkflowContext& context, ReportForm form, const DownloadInputs& inputs,
                          const ConfirmationAction& action, MatchOutcome& outcome) {
    if (!inputs.matchWithinModeGroup || outcome.unmatched.isEmpty())
        return;
    // Read after the match, so the QSOs it confirmed are offered no more.
    std::optional<CandidateFinder> finder;
    try {
        // Building the finder reads the logs. A failure here leaves every confirmation unmatched
        // rather than ending the download.
        finder.emplace(FinderOfLogSet(context, form));
    } catch (const Error& error) {
        context.ui.showMessage(MessageIcon::Warning,
                               QStringLiteral("No confirmation could be matched within its mode "
                                              "group: %1 They are listed as unmatched.")
                                   .arg(error.message()));
        return;
    }
    EventPump handleEvents;
    QList<ReportQso> left;
    for (const ReportQso& confirmation : std::as_const(outcome.unmatched)) {
        const QList<Candidate> candidates = finder->candidatesFor(confirmation);
        // More than one candidate, or a single one loosened by another rule, is not taken. A
        // failed apply also keeps the confirmation unmatched.
        if (candidates.size() == 1 && candidates.first().loosened == LooseRule::Mode &&
            ApplyToCandidate(context.database, candidates.first(), confirmation, action)) {
            ++outcome.confirmed;
            ++outcome.byModeGroup;
        } else {
            left.append(confirmation);
        }
        handleEvents();
    }
    // The list is replaced only after the loop, because the loop iterates the old list.
    outcome.unmatched = left;
}

} // namespace qslsync
