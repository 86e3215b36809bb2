#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace qslsync {

// One run at a time on a host logger's log: two runs at once (two windows, or a window and a
// scheduled run) would interleave their row edits and since-date moves. The lock is a file in
// the user's runtime folder (the temporary folder where there is none), named after the
// canonical path of the host logger's folder; the lock of a process that has died is taken over.
class RunLock {
public:
    enum class Outcome { Taken, HeldByOther, Failed };

    explicit RunLock(const QString& installPath);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Tries once, without waiting.
    Outcome tryTake();
    void release();

    // What keeps the lock from being taken, for a message: the holder, or why the lock file
    // could not be made.
    QString obstacle() const;
    QString lockFilePath() const { return path_; }

    // The folder holding the lock files.
    static QString folder();

private:
    QString installPath_;
    QString path_;
    std::unique_ptr<QLockFile> file_;
};

} // namespace qslsync
