#pragma once

#include "services/LotwIni.h"

class QWidget;

namespace qslsync {

// The screen's logical dots per inch where the window is.
int ScreenDotsPerInch(const QWidget& window);

// The window's top-left corner and the screen's dots per inch, as the first entries of its
// section.
void AppendWindowPosition(IniEntries& entries, const QWidget& window);
// Moves the window to its stored corner, but only when that was stored at the screen's dots per
// inch; a position that is missing or cannot be read leaves the window where it is. A window
// that would lie on no screen there is moved onto the nearest one.
void RestoreWindowPosition(const IniEntries& entries, QWidget& window);

} // namespace qslsync
