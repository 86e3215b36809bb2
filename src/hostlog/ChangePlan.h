#pragma once

#include "Journal.h"

#include <QList>
#include <QVariant>

namespace qslsync {

class LogDatabase;

// What no longer exists for a change to be written to.
enum class GonePlace { Table, Field, Qso };

struct PlannedChange {
    JournalChange change;
    QVariant current;                  // what the log or the registry holds now
    GonePlace gone = GonePlace::Table; // for a change that cannot be written
};

// Changes sorted by what the log and the registry hold now. A change is written only where the
// field (or since date) still holds the change's old value, so nothing the host logger or a later
// run wrote since is overwritten.
struct ChangePlan {
    // Still holding the change's old value: to be written.
    QList<JournalChange> toWrite;
    // Holding the change's new value already: nothing to write.
    QList<JournalChange> alreadyDone;
    // Holding something else: changed since; left as they are, and listed.
    QList<PlannedChange> changedSince;
    // Their table, field or QSO no longer exists.
    QList<PlannedChange> cannotWrite;

    // Of the changes to write: those in the log, the logs (tables) they are in, the since dates.
    int rowChangesToWrite() const;
    int logsToWrite() const;
    int sinceDatesToWrite() const;
};

// Reads what each change's field holds now (the log's rows a table at a time, since dates from
// the registry) and sorts the changes, each keeping its order. Throws Error when the log cannot
// be read.
ChangePlan PlanChanges(QList<JournalChange> changes, LogDatabase& log);

} // namespace qslsync
