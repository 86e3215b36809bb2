#pragma once

#include <cstdint>

namespace qslsync {

// Waits the given milliseconds while the event loop runs (repaints, timer ticks); handles
// pending events at least once, also for 0 ms. Safe across the wrap of the tick count.
void Delay(std::uint32_t milliseconds);

} // namespace qslsync
