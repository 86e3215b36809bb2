#include "OutsidePath.h"

#ifdef Q_OS_WIN
#include <QDir>
#include <QFile>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace qslsync {

QString OutsidePath(const QString& path) {
#ifdef Q_OS_WIN
    // Wine's own export; a real Windows has none, and its drivers read Windows paths.
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixFileName)
        return path;
    char* unixPath = unixFileName(QDir::toNativeSeparators(path).toStdWString().c_str());
    if (!unixPath)
        return path;
    const QString result = QFile::decodeName(unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
#else
    return path;
#endif
}

} // namespace qslsync
