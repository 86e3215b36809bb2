#pragma once

#include "adif/ReportQso.h"

#include <QList>
#include <QString>

namespace qslsync {

// The confirmations of a service's last download that matched no QSO, kept whole beside the
// list file (LoTWErrorList.txt, eQSLErrorList.txt) in LoTWUnmatched.json or eQSLUnmatched.json,
// so that the window "Unmatched confirmations" can be opened again later, with the grid, state,
// IOTA and county a LoTW confirmation copies into the log.
//
// The file is read back as outside input: it may have been edited, cut short or replaced, so
// every value is checked, and a file that is not as this program writes it is refused whole.
struct KeptUnmatched {
    // The log set the confirmations were matched against.
    QString logSet;
    QList<ReportQso> confirmations;
};

// The service's name as the program shows it: "LoTW", "eQSL".
QString ServiceName(ReportForm form);
// The name of the list file next to the executable: "LoTWErrorList.txt", "eQSLErrorList.txt".
QString UnmatchedListFileName(ReportForm form);
// The path of the kept list next to the executable.
QString KeptUnmatchedPath(ReportForm form);

// Replaces the kept list with these normalised confirmations; an empty list removes the file.
// Throws Error naming the file when it cannot be written.
void KeepUnmatched(ReportForm form, const KeptUnmatched& kept);
// True when a kept list is there to be shown.
bool HasKeptUnmatched(ReportForm form);
// The kept list; empty when there is none. Throws Error naming the file when it cannot be read
// or is not as this program writes it.
KeptUnmatched ReadKeptUnmatched(ReportForm form);

// Takes the confirmations out of the kept list and writes the list file anew with those left, as
// the download writes it (no editor is opened). Throws Error naming the file that cannot be read
// or written.
void RemoveFromUnmatched(ReportForm form, const QList<ReportQso>& resolved);

} // namespace qslsync
