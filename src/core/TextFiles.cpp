/*
 * Converts between bytes and lines of text. Decoding picks the encoding from a byte-order mark or
 * falls back to the system code page, and splitting breaks lines at CR LF, LF or CR. Writing
 * encodes each line in the system code page through a QSaveFile, so the target is replaced only on
 * commit. ReadTextLines chains reading, decoding and splitting, and hands an optional pump a turn
 * once after reading and then every 4096 lines.
 */
#include "TextFiles.h"

#include "Error.h"
#include "EventPump.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>

namespace qslsync {

QString DecodeText(const QByteArray& bytes) {
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder(bytes);
    }
    QStringDecoder decoder(QStringConverter::System);
    return decoder(bytes);
}

QByteArray EncodeAnsi(const QString& text) {
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    return encoder(text);
}

QStringList SplitLines(const QString& text, EventPump* handleEvents) {
    // Asking the pump costs a clock reading: once every few thousand lines is often enough.
    constexpr qsizetype linesBetweenEvents = 4096;
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        // A line ends at each CR or LF, and CR LF counts once through the skip below;
        // "a\r\nb\n\nc" gives "a", "b", "" and "c".
        lines.append(text.mid(start, i - start));
        if (handleEvents && lines.size() % linesBetweenEvents == 0)
            (*handleEvents)();
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last line ending becomes the final line; a trailing line ending adds no empty
    // line.
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QStringList ReadTextLines(const QString& path, EventPump* handleEvents) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\": %2.").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (handleEvents)
        (*handleEvents)();
    return SplitLines(DecodeText(bytes), handleEvents);
}

void WriteTextLines(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    const auto fail = [&] {
        throw Error(QStringLiteral("Cannot write file \"%1\": %2. Check that the folder exists "
                                   "and is writable and that the disk is not full.")
                        .arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    for (const QString& line : lines) {
        // On a failed write the QSaveFile is never committed, so the partial file is discarded and
        // the old file stays.
        if (file.write(encoder(line)) < 0 || file.write("\r\n", 2) != 2)
            fail();
    }
    if (!file.commit())
        fail();
}

} // namespace qslsync
