#pragma once

#include <QElapsedTimer>

namespace qslsync {

// Lets pending window events be handled during a long loop: at the first call, then whenever
// the interval has passed since the last time. The window repaints and answers clicks and
// timers many times a second, while a loop over a hundred thousand rows does not pay for an
// event round per row.
class EventPump {
public:
    explicit EventPump(int intervalMs = 20) : intervalNs_(qint64(intervalMs) * 1000000) {}
    void operator()();

private:
    qint64 intervalNs_;
    QElapsedTimer sinceLast_;
};

} // namespace qslsync
