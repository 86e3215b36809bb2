#pragma once

namespace qslsync {

struct WorkflowContext;

// The workflows the action button runs, one for each of the first three tabs. Each runs to its
// end headless, in the context it is given: the window, a test or an unattended run.
enum class Workflow { LotwUpload, LotwDownload, EqslDownload };

void RunWorkflow(Workflow workflow, WorkflowContext& context);

} // namespace qslsync
