/*
 * Builds paths of files next to the executable, unless SetProgramFolder has put an override folder
 * in place. The override lives in one function-local static that all three functions share, and an
 * empty override means the executable's own folder.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <utility>

namespace qslsync {

namespace {
QString& programFolderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder() {
    const QString folder = programFolderOverride().isEmpty()
                               ? QCoreApplication::applicationDirPath()
                               : programFolderOverride();
    // The absolute path gets a '/' appended, so ProgramFile can join a bare name to it.
    return QDir(folder).absolutePath() + QLatin1Char('/');
}

QString ProgramFile(const QString& name) {
    return ProgramFolder() + name;
}

QString SetProgramFolder(const QString& folder) {
    return std::exchange(programFolderOverride(), folder);
}

} // namespace qslsync
