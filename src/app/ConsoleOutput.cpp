/*
 * Writes whole lines to standard output or standard error. On Windows they go through the console
 * helper as wide text; elsewhere each goes out as UTF-8 in one write, followed by a flush. OneLine
 * flattens multi-line messages into one line for these writes.
 */
#include "ConsoleOutput.h"

#include <QRegularExpression>

#ifdef Q_OS_WIN
#include "Win32Console.h"
#else
#include <cstdio>
#endif

namespace qslsync {

namespace {

void writeLine(bool toError, const QString& line) {
#ifdef Q_OS_WIN
    win32::WriteStandardLine(toError, line.toStdWString());
#else
    std::FILE* stream = toError ? stderr : stdout;
    // The newline goes into the same buffer, and the flush follows at once, so lines sent to both
    // streams stay in order.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
#endif
}

} // namespace

void ConsoleOutput::writeOutput(const QString& line) {
    writeLine(false, line);
}

void ConsoleOutput::writeError(const QString& line) {
    writeLine(true, line);
}

QString OneLine(const QString& text) {
    // For example, "a\r\n  b \n\n" splits into "a", "  b ", "" and "", which gives "a | b".
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& line : text.split(lineBreak))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines << trimmed;
    return lines.join(QStringLiteral(" | "));
}

void ConsoleOutput::attachToStartingConsole() {
#ifdef Q_OS_WIN
    win32::AttachParentConsole();
#endif
}

} // namespace qslsync
