// Compiled on Windows only: elsewhere the host logger's windows do not exist.
#ifdef _WIN32

#include "Win32HostWindows.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <iterator>

namespace qslsync::win32 {

namespace {

// The QSO entry window "TfmEditNewQso", its first direct child "TToolBar" and that toolbar's
// first direct child "TRxDBLookupCombo". Searched anew each time: the host logger may have
// been closed or restarted since the last call.
HWND FindLogSelector() {
    const HWND entryWindow = FindWindowW(L"TfmEditNewQso", nullptr);
    if (!entryWindow)
        return nullptr;
    const HWND toolBar = FindWindowExW(entryWindow, nullptr, L"TToolBar", nullptr);
    if (!toolBar)
        return nullptr;
    return FindWindowExW(toolBar, nullptr, L"TRxDBLookupCombo", nullptr);
}

// How long one message may take to be handled. A host logger that is hung (busy or stopped
// in a debugger) makes the message fail after this, instead of freezing this program with it.
constexpr UINT kMessageTimeoutMs = 2000;

// Sends a message and waits for its handling, at most kMessageTimeoutMs; false when it was not
// handled in time or the window's program is hung.
bool SendWithTimeout(HWND window, UINT code, WPARAM wParam, LPARAM lParam,
                     DWORD_PTR* result = nullptr) {
    return SendMessageTimeoutW(window, code, wParam, lParam, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                               result) != 0;
}

} // namespace

std::optional<std::wstring> ReadLogSelectorText() {
    const HWND selector = FindLogSelector();
    if (!selector)
        return std::nullopt;
    wchar_t buffer[20] = {};
    DWORD_PTR copied = 0;
    if (!SendWithTimeout(selector, WM_GETTEXT, static_cast<WPARAM>(std::size(buffer)),
                         reinterpret_cast<LPARAM>(buffer), &copied))
        return std::nullopt;
    const std::size_t length = std::min<std::size_t>(copied, std::size(buffer) - 1);
    return std::wstring(buffer, length);
}

bool ClickLogSelector() {
    const HWND selector = FindLogSelector();
    if (!selector)
        return false;
    // Key-state word 0 and position 0,0: a plain click at the selector's top-left corner. The
    // button-up goes even when the button-down timed out: a late host logger still handles
    // both and is not left with its button held.
    const bool downHandled = SendWithTimeout(selector, WM_LBUTTONDOWN, 0, 0);
    const bool upHandled = SendWithTimeout(selector, WM_LBUTTONUP, 0, 0);
    return downHandled && upHandled;
}

std::wstring SpecialFolderPath(int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, TRUE))
        return {};
    return buffer;
}

} // namespace qslsync::win32

#endif // _WIN32
