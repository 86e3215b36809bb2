// Compiled on Windows only: elsewhere standard output and error need nothing of this.
#ifdef _WIN32

#include "Win32Console.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace qslsync::win32 {

namespace {

// A handle counts as usable only when it is set and GetFileType knows its kind, such as a file, a
// pipe or a console.
bool isUsable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void useConsoleFor(DWORD standard) {
    // On success the console handle becomes the standard handle; on failure the standard handle
    // stays as it was.
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (console != INVALID_HANDLE_VALUE)
        SetStdHandle(standard, console);
}

bool writeAll(HANDLE handle, const char* bytes, DWORD size) {
    // WriteFile may write fewer bytes than asked, so the loop goes on from where it stopped; a
    // write of zero bytes ends it with false rather than looping forever.
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes, size, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

} // namespace

void AttachParentConsole() {
    const bool outputKept = isUsable(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool errorKept = isUsable(GetStdHandle(STD_ERROR_HANDLE));
    // Each stream is checked separately, so a redirected one is kept while the other goes to the
    // console; when both are usable nothing is attached.
    if (outputKept && errorKept)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!outputKept)
        useConsoleFor(STD_OUTPUT_HANDLE);
    if (!errorKept)
        useConsoleFor(STD_ERROR_HANDLE);
}

bool WriteStandardLine(bool toError, const std::wstring& line) {
    const HANDLE handle = GetStdHandle(toError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (!isUsable(handle))
        return false;
    const std::wstring text = line + L"\r\n";
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, which is how a console is told apart from
    // a file or a pipe.
    if (GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        return WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written,
                             nullptr) != 0;
    }
    // The first call only measures the UTF-8 length; the second fills a buffer of exactly that
    // size.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return writeAll(handle, bytes.data(), static_cast<DWORD>(bytes.size()));
}

} // namespace qslsync::win32

#endif // _WIN32
