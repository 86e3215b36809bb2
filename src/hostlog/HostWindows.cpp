/*
 * Hands out the HostWindows that callers use: on Windows one that reads and clicks the log
 * selector through the win32 functions, elsewhere one that finds nothing. A replacement given to
 * setCurrent takes precedence over the platform's own until it is cleared with null.
 */
#include "HostWindows.h"

#ifdef Q_OS_WIN
#include "Win32HostWindows.h"
#endif

namespace qslsync {

namespace {

#ifdef Q_OS_WIN
class Win32HostWindows final : public HostWindows {
public:
    std::optional<QString> logSelectorText() override {
        if (const auto text = win32::ReadLogSelectorText())
            return QString::fromStdWString(*text);
        return std::nullopt;
    }
    bool clickLogSelector() override { return win32::ClickLogSelector(); }
};
using PlatformHostWindows = Win32HostWindows;
#else
// Without Windows the host logger's windows do not exist: nothing is found, nothing is clicked.
class AbsentHostWindows final : public HostWindows {
public:
    std::optional<QString> logSelectorText() override { return std::nullopt; }
    bool clickLogSelector() override { return false; }
};
using PlatformHostWindows = AbsentHostWindows;
#endif

HostWindows* replacement = nullptr;

} // namespace

HostWindows& HostWindows::current() {
    if (replacement)
        return *replacement;
    // Built on first use when no replacement is set; a replacement set later hides it without
    // destroying it.
    static PlatformHostWindows platform;
    return platform;
}

HostWindows* HostWindows::setCurrent(HostWindows* windows) {
    // Gives back the replacement set before, so null means the platform's own was in use; the
    // pointer is not owned.
    return std::exchange(replacement, windows);
}

} // namespace qslsync
