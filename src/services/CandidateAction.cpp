/*
 * Builds the candidate finder and the confirmation action for a report form from the workflow
 * context. It applies an action to a candidate only after reading its QSO again by key.
 */
#include "CandidateAction.h"

#include "EqslDownload.h"
#include "LotwDownload.h"
#include "WorkflowContext.h"
#include "hostlog/LogDatabase.h"

namespace qslsync {

CandidateFinder FinderOfLogSet(WorkflowContext& context, ReportForm form) {
    return CandidateFinder(context.database, context.config.log.logSet, form,
                           context.config.frequencyFlags, ModeGroups::load());
}

ConfirmationAction ConfirmationActionOf(WorkflowContext& context, ReportForm form) {
    // The LoTW action is built from the context; the eQSL action takes nothing.
    return form == ReportForm::Lotw ? LotwConfirmationAction(context) : EqslConfirmationAction();
}

bool ApplyToCandidate(LogDatabase& database, const Candidate& candidate,
                      const ReportQso& confirmation, const ConfirmationAction& action) {
    // The row is read afresh instead of relying on the fields held in the candidate.
    const std::unique_ptr<QsoResult> row = database.qsoByKey(candidate.table, candidate.key);
    if (row->eof())
        return false;
    // The candidate's call is kept in capitals without blanks around it.
    if (row->text(QStringLiteral("Callsign")).trimmed().toUpper() != candidate.call ||
        row->date(QStringLiteral("QSODate")) != candidate.date)
        return false;
    action(confirmation, *row);
    return true;
}

} // namespace qslsync
