#include "Delay.h"

#include "Clock.h"
#include "WaitPoint.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace qslsync {

void Delay(std::uint32_t milliseconds) {
    BeforeWaiting();
    const Clock& clock = Clock::current();
    const std::uint32_t start = clock.tickCount();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Sleeps until an event arrives or the time is up, instead of spinning; every wake-up
    // handles what has arrived and measures again. The unsigned difference stays right when the
    // tick count wraps to 0 during the wait.
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const std::uint32_t elapsed = clock.tickCount() - start;
        if (elapsed >= milliseconds)
            return;
        // QTimer takes an int; a longer wait is done in several wake-ups.
        const std::uint32_t remaining = std::min<std::uint32_t>(milliseconds - elapsed, 3600000);
        wakeUp.start(std::chrono::milliseconds(remaining));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace qslsync
