// Entry points whose workflows are still being built; each file is replaced by the real one.
#include "ClubLogUpload.h"
#include "EqslDownload.h"
#include "LotwDownload.h"
#include "LotwUpload.h"

namespace qslsync {

void RunLotwUpload(WorkflowContext&) {}
void RunLotwDownload(WorkflowContext&) {}
void RunEqslDownload(WorkflowContext&) {}
void OpenIgnoreList() {}
void RunClubLogStepOfLotw(WorkflowContext&, const QString&) {}
void RunClubLogOnDemand(WorkflowContext&, const QString&) {}

} // namespace qslsync
