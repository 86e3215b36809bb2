#pragma once

#include "ConfirmationDownload.h"

namespace qslsync {

struct WorkflowContext;

// With "Match within the mode group when the exact mode finds nothing" on: after the report's
// confirmations were matched, each unmatched one whose only likely QSO differs from it by the
// mode group alone ("DATA" logged, "FT8" confirmed) gets the download's row action on that QSO,
// is counted in outcome.confirmed and outcome.byModeGroup and leaves outcome.unmatched. Off,
// nothing changes. When the logs cannot be read for it, a warning says so and the confirmations
// stay unmatched.
void MatchWithinModeGroup(WorkflowContext& context, ReportForm form, const DownloadInputs& inputs,
                          const ConfirmationAction& action, MatchOutcome& outcome);

} // namespace qslsync
