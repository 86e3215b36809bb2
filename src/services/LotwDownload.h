#pragma once

#include "ConfirmationDownload.h"

namespace qslsync {

struct WorkflowContext;

// Fetches the LoTW report of confirmations since the chosen date and marks the matching QSOs of
// the current log set.
void RunLotwDownload(WorkflowContext& context);
// What the LoTW download does with each QSO a confirmation names: marks it confirmed and copies
// what the tab's copy boxes ask for. A county field that is no column of the log set ends the
// run here, before any QSO is changed.
ConfirmationAction LotwConfirmationAction(WorkflowContext& context);

} // namespace qslsync
