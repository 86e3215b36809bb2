/*
 * Handles events at most once per interval, timed from the end of the last round.
 */
#include "EventPump.h"

#include <QCoreApplication>

namespace qslsync {

void EventPump::operator()() {
    if (sinceLast_.isValid() && sinceLast_.nsecsElapsed() < intervalNs_)
        return;
    QCoreApplication::processEvents();
    sinceLast_.start();
}

} // namespace qslsync
