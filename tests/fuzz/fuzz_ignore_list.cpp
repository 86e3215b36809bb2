// Writes any bytes as the ignore list (or an unmatched list) and reads it back as the eQSL
// download does: whole lines. Reading never fails for a file that exists, and no line read
// holds a line break.
#include "core/Error.h"
#include "core/TextFiles.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace qslsync;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ignore.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    QStringList lines;
    try {
        lines = ReadTextLines(path);
    } catch (const Error&) {
        __builtin_trap(); // the file is there and readable
    }
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            __builtin_trap();
    return 0;
}
