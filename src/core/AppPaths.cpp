#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>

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
    return QDir(folder).absolutePath() + QLatin1Char('/');
}

QString ProgramFile(const QString& name) {
    return ProgramFolder() + name;
}

void SetProgramFolder(const QString& folder) {
    programFolderOverride() = folder;
}

} // namespace qslsync
