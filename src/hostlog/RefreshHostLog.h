#pragma once

namespace qslsync {

// Four clicks on the host logger's log selector, a second apart, so it re-reads its log.
void RefreshHostLog();

} // namespace qslsync
