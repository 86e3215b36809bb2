// Waits for a visible top-level window of a given program with a given title, asks it to close
// as a user would (WM_CLOSE), and waits for that program to end. For the test of the Windows
// package, run under Wine beside the program. Qt shows a window's title followed by " - " and
// the application's display name; such a title counts as the given one.
//
//   qslsync-close-window <program file name> <title> <seconds>
//
// Exit status 0 when the window showed and its program then ended with status 0; 1 otherwise,
// with what was seen on stdout.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Search {
    std::wstring program;
    std::wstring title;
    HWND found = nullptr;
    std::vector<std::wstring> seen;
};

std::wstring windowTitle(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// The file name of the program that owns the window, without its folder.
std::wstring ownerProgram(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const bool known = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    if (!known)
        return {};
    const std::wstring full(path, size);
    const auto slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

bool sameTitle(const std::wstring& shown, const std::wstring& wanted) {
    return shown == wanted || shown.rfind(wanted + L" - ", 0) == 0;
}

BOOL CALLBACK inspect(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<Search*>(parameter);
    if (!IsWindowVisible(window))
        return TRUE;
    const std::wstring title = windowTitle(window);
    const std::wstring program = ownerProgram(window);
    search.seen.push_back(program + L": \"" + title + L"\"");
    if (sameTitle(title, search.title) && _wcsicmp(program.c_str(), search.program.c_str()) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 4) {
        std::fputs("usage: qslsync-close-window <program file name> <title> <seconds>\n", stderr);
        return 2;
    }
    const DWORD limitMs = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) * 1000;
    const DWORD started = GetTickCount();

    Search search;
    search.program = argv[1];
    search.title = argv[2];
    while (true) {
        search.seen.clear();
        EnumWindows(inspect, reinterpret_cast<LPARAM>(&search));
        if (search.found || GetTickCount() - started > limitMs)
            break;
        Sleep(200);
    }
    if (!search.found) {
        std::printf("no visible window \"%ls\" of %ls; visible windows:\n", argv[2], argv[1]);
        for (const std::wstring& window : search.seen)
            std::printf("  %ls\n", window.c_str());
        return 1;
    }
    std::printf("window \"%ls\" of %ls is shown; closing it\n", argv[2], argv[1]);

    DWORD processId = 0;
    GetWindowThreadProcessId(search.found, &processId);
    const HANDLE process =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) {
        std::printf("cannot follow the program (error %lu)\n", GetLastError());
        return 1;
    }
    PostMessageW(search.found, WM_CLOSE, 0, 0);
    const DWORD waited = WaitForSingleObject(process, limitMs);
    DWORD exitCode = STILL_ACTIVE;
    GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    if (waited != WAIT_OBJECT_0) {
        std::printf("the program did not end after the window was closed\n");
        return 1;
    }
    std::printf("the program ended with status %lu\n", exitCode);
    return exitCode == 0 ? 0 : 1;
}
