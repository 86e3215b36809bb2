#pragma once

namespace qslsync {

struct WorkflowContext;

// Exports the unsent QSOs, has TrustedQSL sign them, uploads the signed file to LoTW and marks
// the exported QSOs as sent once LoTW accepted them.
void RunLotwUpload(WorkflowContext& context);

} // namespace qslsync
