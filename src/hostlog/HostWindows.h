#pragma once

#include <QString>
#include <optional>

namespace qslsync {

// The host logger's QSO entry window "TfmEditNewQso", its "TToolBar" and the log selector
// "TRxDBLookupCombo" inside it. The windows are searched anew on every call.
class HostWindows {
public:
    virtual ~HostWindows() = default;
    // The selector's text; none when the window, its toolbar or its selector is missing.
    // Compatibility: read through a 20-character buffer, so at most 19 characters, which is the
    // log name a longer name is compared as.
    virtual std::optional<QString> logSelectorText() = 0;
    // One left-button down and up at 0,0 of the selector, each delivered synchronously; returns
    // false, sending nothing, when the selector is not there.
    virtual bool clickLogSelector() = 0;

    // The real windows on Windows; a host that finds no window elsewhere.
    static HostWindows& current();
    // Tests put a stand-in in place; null puts the real one back. Returns the stand-in replaced,
    // null for the real one.
    static HostWindows* setCurrent(HostWindows* windows);
};

} // namespace qslsync
