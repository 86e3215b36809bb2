// A window program, as qslsync.exe is, writing lines through the Win32 console code; run under
// Wine with its standard output and error sent to files, which must receive the lines as UTF-8
// with CR LF.
#include "app/Win32Console.h"

int main() {
    using namespace qslsync::win32;
    AttachParentConsole();
    const bool written =
        WriteStandardLine(false, L"lotw-download: info: Confirmed: 5 QSO") &&
        WriteStandardLine(false, L"qslsync: info: Gr\u00fc\u00dfe aus K\u00f6ln") &&
        WriteStandardLine(true, L"lotw-download: error: Failed.");
    return written ? 0 : 1;
}
