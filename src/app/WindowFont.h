#pragma once

#include <QFont>

namespace qslsync {

// Tahoma at the given size, the font the host logger's users know. Where Tahoma is not
// installed (most Linux desktops) a condensed sans-serif of similar width stands in, so the
// texts fit the window's fixed places.
QFont WindowFont(int pointSize);

} // namespace qslsync
