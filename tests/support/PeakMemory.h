#pragma once

#include <QByteArray>
#include <QFile>

namespace qslsync {

// The peak resident memory of this process image in KiB (VmHWM), or -1 where the system does not
// tell. getrusage's ru_maxrss would not do for a benchmark's child: a child started by fork and
// exec inherits its parent's peak in it.
inline long PeakMemoryKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace qslsync
