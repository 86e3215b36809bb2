#include "RunLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace qslsync {

namespace {

// One host logger folder has one name, however it was written: through a link, with "..", or
// on Windows in another letter case.
QString folderKey(const QString& installPath) {
    const QFileInfo info(installPath);
    QString key = info.canonicalFilePath();
    if (key.isEmpty())
        key = QDir::cleanPath(info.absoluteFilePath());
#ifdef Q_OS_WIN
    key = key.toLower();
#endif
    return key;
}

} // namespace

QString RunLock::folder() {
#ifdef Q_OS_UNIX
    // The window and a scheduled run must find the same file. cron sets no XDG_RUNTIME_DIR, so
    // the folder systemd makes for the user's sessions is looked for by name as well.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    const QString sessions = QStringLiteral("/run/user/%1").arg(::getuid());
    if (QFileInfo(sessions).isDir() && QFileInfo(sessions).ownerId() == ::getuid())
        return sessions;
#endif
    // The user's own temporary folder on Windows (%TEMP%).
    return QDir::tempPath();
}

RunLock::RunLock(const QString& installPath) : installPath_(installPath) {
    const QByteArray digest =
        QCryptographicHash::hash(folderKey(installPath).toUtf8(), QCryptographicHash::Sha256);
    path_ = QDir(folder()).filePath(QStringLiteral("qslsync-") +
                                    QString::fromLatin1(digest.toHex().left(32)) +
                                    QStringLiteral(".lock"));
    file_ = std::make_unique<QLockFile>(path_);
    // A run may take hours; only a holder that no longer runs makes a lock stale.
    file_->setStaleLockTime(0);
}

RunLock::~RunLock() = default;

RunLock::Outcome RunLock::tryTake() {
    if (file_->tryLock(0))
        return Outcome::Taken;
    return file_->error() == QLockFile::LockFailedError ? Outcome::HeldByOther : Outcome::Failed;
}

void RunLock::release() {
    file_->unlock();
}

QString RunLock::obstacle() const {
    const QString folder = QDir::toNativeSeparators(installPath_);
    if (file_->error() != QLockFile::LockFailedError)
        return QStringLiteral("The run lock for the log in \"%1\" cannot be made: the lock file "
                              "\"%2\" cannot be written; check that its folder can be written.")
            .arg(folder, QDir::toNativeSeparators(path_));
    qint64 pid = 0;
    QString host;
    QString application;
    if (!file_->getLockInfo(&pid, &host, &application) || pid <= 0)
        return QStringLiteral("Another run is in progress on the log in \"%1\".").arg(folder);
    return QStringLiteral("Another run is in progress on the log in \"%1\": %2, process %3.")
        .arg(folder, application.isEmpty() ? QStringLiteral("a program") : application)
        .arg(pid);
}

} // namespace qslsync
