#include "RefreshHostLog.h"

#include "HostWindows.h"
#include "core/Delay.h"

namespace qslsync {

void RefreshHostLog() {
    HostWindows& windows = HostWindows::current();
    constexpr int clicks = 4;
    for (int click = 1; click <= clicks; ++click) {
        // Without the host logger's windows nothing is sent, but the pauses still run.
        windows.clickLogSelector();
        if (click < clicks)
            Delay(1000);
    }
}

} // namespace qslsync
