#pragma once

#include "core/Clock.h"
#include "hostlog/HostWindows.h"

#include <vector>

namespace qslsync {

// The host logger's QSO entry window as a test wants it: absent, or showing a log selector whose
// text is read through the same 20-character buffer as the real one. Every click asked for is
// counted with the tick count it came at; those on a selector that is there are delivered.
class TestHostWindows : public HostWindows {
public:
    std::optional<QString> selector;
    int clicks = 0;
    int delivered = 0;
    std::vector<std::uint32_t> clickTicks;

    std::optional<QString> logSelectorText() override {
        if (!selector)
            return std::nullopt;
        return selector->left(19);
    }
    bool clickLogSelector() override {
        ++clicks;
        clickTicks.push_back(Clock::current().tickCount());
        if (selector)
            ++delivered;
        return selector.has_value();
    }
};

} // namespace qslsync
