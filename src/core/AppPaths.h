#pragma once

#include <QString>

namespace qslsync {

// The folder of the program's executable, ending in "/": lotw.ini, Submode.txt, ignore.txt and
// the lists of unmatched confirmations live there.
QString ProgramFolder();
QString ProgramFile(const QString& name);
// Tests give each run a folder of its own; empty puts the executable's folder back. Returns the
// folder replaced, empty for the executable's.
QString SetProgramFolder(const QString& folder);

} // namespace qslsync
