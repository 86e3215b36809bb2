/*
 * Serves either a fixed time or the system time for dates, and a tick count that moves as the mode
 * says, counting every read in reads.
 */
#include "TestClock.h"

namespace qslsync {

TestClock::TestClock(Ticks mode, std::uint32_t start) : ticks(start), mode_(mode) {
    elapsed_.start();
}

QDateTime TestClock::nowLocal() const {
    if (!utc)
        return Clock::nowLocal();
    // For example, 23:59:30 UTC on 1 April gives 01:59:30 on 2 April, built without a time spec so
    // it reads as local time.
    const QDateTime shifted = utc->addSecs(2 * 3600);
    return QDateTime(shifted.date(), shifted.time());
}

QDateTime TestClock::nowUtc() const {
    return utc ? *utc : Clock::nowUtc();
}

std::uint32_t TestClock::tickCount() const {
    ++reads;
    switch (mode_) {
    case Ticks::Real:
        return ticks + static_cast<std::uint32_t>(elapsed_.elapsed());
    case Ticks::Manual:
        break;
    case Ticks::Hurried:
        // Hurried adds five seconds on each read, before returning the new value.
        ticks += 5000;
        break;
    }
    return ticks;
}

} // namespace qslsync
