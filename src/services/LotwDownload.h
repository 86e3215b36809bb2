#pragma once

namespace qslsync {

struct WorkflowContext;

// Fetches the LoTW report of confirmations since the chosen date and marks the matching QSOs of
// the current log set.
void RunLotwDownload(WorkflowContext& context);

} // namespace qslsync
