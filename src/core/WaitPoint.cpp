#include "WaitPoint.h"

#include <QList>
#include <algorithm>

namespace qslsync {

namespace {

// Everything runs on the user-interface thread.
QList<std::function<void()>*>& listeners() {
    static QList<std::function<void()>*> registered;
    return registered;
}

} // namespace

void BeforeWaiting() {
    // A listener may register or drop others while it runs: it works on a copy.
    const QList<std::function<void()>*> now = listeners();
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        if (listeners().contains(*it))
            (**it)();
    }
}

WaitListener::WaitListener(std::function<void()> listener) : listener_(std::move(listener)) {
    listeners().append(&listener_);
}

WaitListener::~WaitListener() {
    listeners().removeOne(&listener_);
}

} // namespace qslsync
