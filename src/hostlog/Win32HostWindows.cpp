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

} // namespace

std::optional<std::wstring> ReadLogSelectorText() {
    const HWND selector = FindLogSelector();
    if (!selector)
        return std::nullopt;
    wchar_t buffer[20] = {};
    const LRESULT copied =
        SendMessageW(selector, WM_GETTEXT, static_cast<WPARAM>(std::size(buffer)),
                     reinterpret_cast<LPARAM>(buffer));
    const std::size_t length = copied <= 0 ? 0
                                           : std::min<std::size_t>(static_cast<std::size_t>(copied),
                                                                   std::size(buffer) - 1);
    return std::wstring(buffer, length);
}

bool ClickLogSelector() {
    const HWND selector = FindLogSelector();
    if (!selector)
        return false;
    // Key-state word 0 and position 0,0: a plain click at the selector's top-left corner.
    SendMessageW(selector, WM_LBUTTONDOWN, 0, 0);
    SendMessageW(selector, WM_LBUTTONUP, 0, 0);
    return true;
}

std::wstring SpecialFolderPath(int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, TRUE))
        return {};
    return buffer;
}

} // namespace qslsync::win32

#endif // _WIN32
