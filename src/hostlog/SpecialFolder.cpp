/*
 * Turns a CSIDL number into a folder path: on Windows through the Win32 helper, elsewhere only the
 * application-data number, as the generic data folder, created when missing.
 */
#include "SpecialFolder.h"

#ifdef Q_OS_WIN
#include "Win32HostWindows.h"
#else
#include <QDir>
#include <QStandardPaths>
#endif

namespace qslsync {

QString SpecialFolderPath(int csidl) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(win32::SpecialFolderPath(csidl));
#else
    if (csidl != csidlAppData)
        return QString();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return QDir::cleanPath(folder);
#endif
}

} // namespace qslsync
