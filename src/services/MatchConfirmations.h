#pragma once

#include <QtGlobal>

namespace qslsync {

// The progress after line i of n: i * 100 / (n - 1), so the last line gives 100, also for a
// file of one line.
int LineProgress(qsizetype i, qsizetype n);

} // namespace qslsync
