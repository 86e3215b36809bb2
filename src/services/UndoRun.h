#pragma once

#include <QString>

namespace qslsync {

struct UndoPlan;
struct WorkflowContext;

// Puts back what the plan says (hostlog/JournalUndo.h), as a journaled run of its own that undoes
// the planned run; a since date put back moves the window's date picker with it. Gives the result
// in words.
QString UndoRun(WorkflowContext& context, const UndoPlan& plan);

} // namespace qslsync
