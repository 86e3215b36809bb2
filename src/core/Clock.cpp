#include "Clock.h"

#include <QDeadlineTimer>

namespace qslsync {

namespace {
const Clock systemClock;
const Clock* currentClock = &systemClock;
} // namespace

QDateTime Clock::nowLocal() const {
    return QDateTime::currentDateTime();
}

QDateTime Clock::nowUtc() const {
    return QDateTime::currentDateTimeUtc();
}

std::uint32_t Clock::tickCount() const {
    return static_cast<std::uint32_t>(QDeadlineTimer::current().deadline());
}

const Clock& Clock::current() {
    return *currentClock;
}

void Clock::setCurrent(const Clock* clock) {
    currentClock = clock ? clock : &systemClock;
}

} // namespace qslsync
