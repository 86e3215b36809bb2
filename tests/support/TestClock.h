#pragma once

#include "core/Clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <optional>

namespace qslsync {

// The tests' clock. The time of day stands still at utc when that is set, local time two hours
// ahead of it, so that near midnight the two dates differ; otherwise it is the system's. The tick
// count runs as the test needs: with real time from ticks on, only when the test moves ticks, or
// five seconds on at every reading, so that the program's waits end at once.
class TestClock : public Clock {
public:
    enum class Ticks { Real, Manual, Hurried };

    explicit TestClock(Ticks mode = Ticks::Real, std::uint32_t start = 0);
    explicit TestClock(const QDateTime& utc) : TestClock() { this->utc = utc; }

    std::optional<QDateTime> utc;
    // The tick count at the start (Real), or now (Manual, Hurried).
    mutable std::uint32_t ticks;
    // How often the tick count was read.
    mutable int reads = 0;

    QDateTime nowLocal() const override;
    QDateTime nowUtc() const override;
    std::uint32_t tickCount() const override;

private:
    Ticks mode_;
    QElapsedTimer elapsed_;
};

// Moves a manual clock 100 ms forward each time the event loop runs, so that a wait sees time
// pass only while it handles events, and its length can be read off the clock.
class ClockAdvancer {
public:
    explicit ClockAdvancer(TestClock& clock) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [&clock] { clock.ticks += 100; });
        timer_.start();
    }

private:
    QTimer timer_;
};

// 23:59:30 UTC on 1 April 2024, already 2 April in the test clock's local time.
inline QDateTime NearMidnightUtc() {
    return QDateTime(QDate(2024, 4, 1), QTime(23, 59, 30), Qt::UTC);
}

} // namespace qslsync
