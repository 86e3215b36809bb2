#pragma once

namespace qslsync {

struct WorkflowContext;

// Fetches the eQSL inbox since the chosen date and marks the matching QSOs of the current log set.
void RunEqslDownload(WorkflowContext& context);
// Opens ignore.txt next to the executable in the text editor, creating it empty when missing.
void OpenIgnoreList();

} // namespace qslsync
