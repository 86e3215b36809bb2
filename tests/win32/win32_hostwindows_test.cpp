// Checks the host-window code against real windows of the host logger's classes, created by
// this program. Built with mingw-w64 and run under Wine; exits non-zero when a check fails.

#include "hostlog/Win32HostWindows.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Message {
    UINT code;
    WPARAM wParam;
    LPARAM lParam;
};

// Every mouse-button message a selector window receives, in arrival order.
std::vector<Message> received;
int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

LRESULT CALLBACK recordingProc(HWND window, UINT code, WPARAM wParam, LPARAM lParam) {
    if (code == WM_LBUTTONDOWN || code == WM_LBUTTONUP)
        received.push_back({code, wParam, lParam});
    return DefWindowProcW(window, code, wParam, lParam);
}

void registerClass(const wchar_t* name) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    if (!RegisterClassW(&windowClass)) {
        std::printf("cannot register a window class (error %lu)\n", GetLastError());
        std::exit(2);
    }
}

HWND create(const wchar_t* className, HWND parent, const wchar_t* text = L"") {
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
    const HWND window = CreateWindowExW(0, className, text, style, 0, 0, 200, 100, parent, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        std::printf("cannot create a window (error %lu)\n", GetLastError());
        std::exit(2);
    }
    return window;
}

// A host logger whose log selector sits in the wrong place: neither its text is read nor a
// message reaches it.
void checkNotFound(const char* what) {
    received.clear();
    std::printf("case: %s\n", what);
    check(!qslsync::win32::ReadLogSelectorText().has_value(), "no selector text is read");
    check(!qslsync::win32::ClickLogSelector(), "the click reports that nothing was clicked");
    check(received.empty(), "no message reaches a window");
}

void checkWholeChain() {
    std::printf("case: entry window, toolbar and selector\n");
    // 25 characters, some outside ASCII; the 20-character buffer keeps the first 19.
    const HWND entryWindow = create(L"TfmEditNewQso", nullptr, L"QSO");
    const HWND toolBar = create(L"TToolBar", entryWindow);
    const HWND selector = create(L"TRxDBLookupCombo", toolBar, L"\u00C4rger Contest Log 2024 XYZ");

    const auto text = qslsync::win32::ReadLogSelectorText();
    check(text.has_value(), "the selector is found");
    check(text && *text == L"\u00C4rger Contest Log 2",
          "the text reads as its first 19 characters");

    received.clear();
    for (int i = 0; i < 4; ++i)
        check(qslsync::win32::ClickLogSelector(), "each click reports the selector as clicked");
    check(received.size() == 8, "exactly eight messages arrive");
    for (std::size_t i = 0; i < received.size(); ++i) {
        const UINT expected = i % 2 == 0 ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        check(received[i].code == expected, "the messages alternate down, up, starting with down");
        check(received[i].wParam == 0 && received[i].lParam == 0,
              "each message has key state 0 and position 0,0");
    }

    DestroyWindow(selector);
    // The selector as a direct child of the entry window, not of its toolbar.
    create(L"TRxDBLookupCombo", entryWindow, L"Wrong place");
    checkNotFound("toolbar without a selector");

    DestroyWindow(toolBar);
    checkNotFound("entry window without a toolbar");

    DestroyWindow(entryWindow);
    checkNotFound("no entry window");
}

// A host logger that has stopped handling messages: its windows belong to a thread that waits
// until it is released (or 20 seconds at most, so that a sender without a time-out gets its
// answer late instead of never) and only then handles what was sent to it.
struct HungHost {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

DWORD WINAPI runHungHost(void* parameter) {
    auto* host = static_cast<HungHost*>(parameter);
    const HWND entryWindow = create(L"TfmEditNewQso", nullptr, L"QSO");
    create(L"TRxDBLookupCombo", create(L"TToolBar", entryWindow), L"Main");
    SetEvent(host->ready);
    WaitForSingleObject(host->release, 20000);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    DestroyWindow(entryWindow);
    return 0;
}

void checkHungHost() {
    std::printf("case: host logger that does not answer\n");
    HungHost host;
    const HANDLE thread = CreateThread(nullptr, 0, runHungHost, &host, 0, nullptr);
    WaitForSingleObject(host.ready, INFINITE);

    check(!qslsync::win32::ReadLogSelectorText().has_value(),
          "no text is read from a host logger that does not answer");
    check(!qslsync::win32::ClickLogSelector(),
          "the click reports that the host logger did not take it");

    SetEvent(host.release);
    WaitForSingleObject(thread, INFINITE);
    for (const HANDLE handle : {thread, host.ready, host.release})
        CloseHandle(handle);
}

void checkAppDataFolder() {
    std::printf("case: application-data folder\n");
    const std::wstring folder = qslsync::win32::SpecialFolderPath(CSIDL_APPDATA);
    check(!folder.empty(), "the application-data folder is known");
    check(folder.empty() || (folder.back() != L'\\' && folder.back() != L'/'),
          "the folder has no trailing separator");
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY),
          "the folder exists");
}

} // namespace

int main() {
    registerClass(L"TfmEditNewQso");
    registerClass(L"TToolBar");
    registerClass(L"TRxDBLookupCombo");

    checkNotFound("no host logger windows at all");
    checkWholeChain();
    checkHungHost();
    checkAppDataFolder();

    std::printf(failures ? "%d check(s) failed\n" : "all checks passed\n", failures);
    return failures ? 1 : 0;
}
