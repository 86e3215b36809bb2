#pragma once

#include <QString>

namespace qslsync {

// The program's name as the user sees it: in the status bar, as the title of its message boxes,
// and as the main window's caption while there is no log name.
inline QString ProductName() {
    return QStringLiteral("QSL Sync");
}

} // namespace qslsync
