#pragma once

#include "ConfirmationDownload.h"

namespace qslsync {

struct WorkflowContext;

// Fetches the eQSL inbox since the chosen date and marks the matching QSOs of the current log set.
void RunEqslDownload(WorkflowContext& context);
// What the eQSL download does with each QSO a confirmation names: marks it confirmed by eQSL.
ConfirmationAction EqslConfirmationAction();
// Opens ignore.txt next to the executable in the text editor, creating it empty when missing.
void OpenIgnoreList();

} // namespace qslsync
