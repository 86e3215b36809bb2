#pragma once

// The host logger's windows and the shell's special folders, reached through the Win32 API.
// Plain C++ without Qt, so that it also builds with the mingw-w64 cross compiler into a test
// program that runs under Wine. Only Windows builds compile the implementation.

#include <optional>
#include <string>

namespace qslsync::win32 {

// The log selector's text, read through a 20-character buffer, so at most 19 characters; none
// when the entry window, its toolbar or the selector inside that toolbar is missing, or when
// the host logger does not answer within a few seconds.
std::optional<std::wstring> ReadLogSelectorText();

// One left-button down and up at 0,0 of the log selector, each sent synchronously. False, with
// nothing sent, when the selector is not there; false too when the host logger does not handle
// a message within a few seconds.
bool ClickLogSelector();

// The path of a shell folder given by its CSIDL number, created when missing, without a
// trailing separator; empty when the shell has no such folder.
std::wstring SpecialFolderPath(int csidl);

} // namespace qslsync::win32
