/*
 * Gives the program its wall-clock time and a millisecond tick count. A file-level pointer lets a
 * replacement clock take the place of the built-in system clock that current() returns.
 */
#include "Clock.h"

#include <QDeadlineTimer>
#include <utility>

namespace qslsync {

namespace {
const Clock systemClock;
const Clock* replacement = nullptr;
} // namespace

QDateTime Clock::nowLocal() const {
    return QDateTime::currentDateTime();
}

QDateTime Clock::nowUtc() const {
    return QDateTime::currentDateTimeUtc();
}

std::uint32_t Clock::tickCount() const {
    // The monotonic deadline in milliseconds is cut to its low 32 bits, which is where the wrap
    // comes from.
    return static_cast<std::uint32_t>(QDeadlineTimer::current().deadline());
}

const Clock& Clock::current() {
    return replacement ? *replacement : systemClock;
}

const Clock* Clock::setCurrent(const Clock* clock) {
    return std::exchange(replacement, clock);
}

} // namespace qslsync
