/*
 * Hands the chosen Workflow to its run function with the same context. A value outside the three
 * cases runs nothing.
 */
#include "Workflows.h"

#include "EqslDownload.h"
#include "LotwDownload.h"
#include "LotwUpload.h"

namespace qslsync {

void RunWorkflow(Workflow workflow, WorkflowContext& context) {
    switch (workflow) {
    case Workflow::LotwUpload:
        RunLotwUpload(context);
        break;
    case Workflow::LotwDownload:
        RunLotwDownload(context);
        break;
    case Workflow::EqslDownload:
        RunEqslDownload(context);
        break;
    }
}

} // namespace qslsync
