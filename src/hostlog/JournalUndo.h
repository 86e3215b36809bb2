#pragma once

#include "ChangePlan.h"

#include <QString>

namespace qslsync {

class Journal;
class LogDatabase;

// What undoing a run would do. Its changes come turned round, ready to be recorded as the
// changes of the undoing run: each expects the run's new value and puts back the old one.
struct UndoPlan {
    qint64 runId = 0;
    ChangePlan changes;

    // What the confirmation says, one line each: what is put back ("Put back 212 changes in 2
    // logs"), then how many were changed since and how many cannot be put back, where any are.
    QString confirmation() const;
};

// Plans the undo of a run: every change that may be in the log (applied, or pending when the
// program ended in the middle of the run) is put back where its field, or since date, still
// holds the run's value. A field the run changed more than once goes back to its value before
// the run. Throws Error when the run is not in the journal or the log cannot be read.
UndoPlan PlanUndo(Journal& journal, qint64 runId, LogDatabase& log);

} // namespace qslsync
