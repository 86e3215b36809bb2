#pragma once

// Standard output and error of the Windows build, which is a window program: Windows starts it
// without a console. Plain C++ without Qt, so that it also builds with the mingw-w64 cross
// compiler into a test program that runs under Wine. Only Windows builds compile the
// implementation.

#include <string>

namespace qslsync::win32 {

// Attaches to the console of the program that started this one (cmd, PowerShell), so that a
// run from the command line shows its lines there. A standard output or error that the caller
// redirected to a file or a pipe (a scheduled task's log, "> run.log") stays where it was sent.
void AttachParentConsole();

// Writes the line and a line break to standard output, or to standard error: as UTF-16 to a
// console, whatever its code page, and as UTF-8 to a file or a pipe. False when there is no
// standard output or error to write to.
bool WriteStandardLine(bool toError, const std::wstring& line);

} // namespace qslsync::win32
