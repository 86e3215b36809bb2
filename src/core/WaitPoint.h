#pragma once

#include <functional>

namespace qslsync {

// The places where the program waits on something outside its own loop: the user reading a
// message box, a Delay, an HTTP request, another program. Work that must not stay open while
// the program waits finishes there: a run's batch of log writes is committed, so the host
// logger's log is never left locked while the user reads a message.
//
// Every such place calls BeforeWaiting() first. A listener is registered for as long as its
// WaitListener lives; the latest registered is called first. An error a listener throws goes to
// the caller of BeforeWaiting().
void BeforeWaiting();

class WaitListener {
public:
    explicit WaitListener(std::function<void()> listener);
    ~WaitListener();
    WaitListener(const WaitListener&) = delete;
    WaitListener& operator=(const WaitListener&) = delete;

private:
    std::function<void()> listener_;
};

} // namespace qslsync
