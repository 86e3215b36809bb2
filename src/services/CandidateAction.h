#pragma once

#include "ConfirmationDownload.h"
#include "adif/CandidateFinder.h"

namespace qslsync {

class LogDatabase;
struct WorkflowContext;

// The likely QSOs of the current log set for confirmations of that service; every log of the
// set is read now. Throws Error when the set holds no log or a log or Submode.txt cannot be read.
CandidateFinder FinderOfLogSet(WorkflowContext& context, ReportForm form);

// What the download of that service does with each QSO a confirmation names.
ConfirmationAction ConfirmationActionOf(WorkflowContext& context, ReportForm form);

// Applies the action to the candidate's QSO as the log holds it now. False, and nothing done,
// when the QSO is gone or no longer shows the call and date it was offered with: the host logger
// may have changed it since it was read.
bool ApplyToCandidate(LogDatabase& database, const Candidate& candidate,
                      const ReportQso& confirmation, const ConfirmationAction& action);

} // namespace qslsync
