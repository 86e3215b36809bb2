#pragma once

#include <QDateTime>
#include <cstdint>

namespace qslsync {

// The time as the program sees it. Replaceable, so that midnight, "today in UTC" and the wrap
// of the 32-bit tick count can be tested.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime nowLocal() const;
    virtual QDateTime nowUtc() const;
    // Milliseconds since some start, wrapping to 0 after 2^32 ms.
    virtual std::uint32_t tickCount() const;

    static const Clock& current();
    // Tests put a clock of their own in place; null puts the system clock back. Returns the clock
    // replaced, null for the system clock.
    static const Clock* setCurrent(const Clock* clock);
};

} // namespace qslsync
