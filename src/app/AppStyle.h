#pragma once

class QApplication;

namespace qslsync {

// The "Cyan Night" look: Fusion with a dark-cyan palette and the style sheet the program
// carries. Without the sheet the plain look stays and false is returned.
bool ApplyCyanNight(QApplication& application);

} // namespace qslsync
