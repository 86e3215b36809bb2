/*
 * Turns a zero-based line index into a 0–100 progress percentage.
 */
#include "MatchConfirmations.h"

namespace qslsync {

int LineProgress(qsizetype i, qsizetype n) {
    if (n <= 1)
        return 100;
    return static_cast<int>(i * 100 / (n - 1));
}

} // namespace qslsync
