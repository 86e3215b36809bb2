/*
 * Reads and rewrites one "[name]" section of an ini-style text file, leaving the rest of the file
 * alone. readLines turns the file into a list of lines without their line ends and notes which
 * line end to write back. ReadIniSection walks those lines, switching an in-section flag at each
 * header, and collects key=value pairs. WriteIniSection rebuilds the line list with the section
 * replaced, then writes the whole file through QSaveFile. Section names and keys are matched
 * without regard to case.
 */
#include "IniSection.h"

#include "hostlog/Error.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace qslsync {

namespace {

// The section name of a "[name]" line, or none for any other line.
std::optional<QString> sectionOf(const QString& line) {
    // Surrounding blanks are ignored both outside and inside the brackets: " [ Main ] " gives
    // "Main", and "[]" gives an empty name.
    const QString trimmed = line.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('[')) &&
        trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return std::nullopt;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct FileText {
    QStringList lines;
    QString lineEnd;
};

// The file's lines; empty for a missing file. failure gets the reason when it cannot be read.
FileText readLines(const QString& path, QString& failure) {
    FileText text;
#ifdef Q_OS_WIN
    // The platform's line end is used for a file that is missing or has no "\r\n".
    text.lineEnd = QStringLiteral("\r\n");
#else
    text.lineEnd = QStringLiteral("\n");
#endif
    QFile file(path);
    if (!file.exists())
        return text;
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
        return text;
    }
    const QString content = QString::fromUtf8(file.readAll());
    // A single "\r\n" anywhere makes the whole file count as CRLF, so a file mixing both ends is
    // written back with "\r\n" throughout.
    if (content.contains(QLatin1String("\r\n")))
        text.lineEnd = QStringLiteral("\r\n");
    // "a=1\nb=2\n" splits into "a=1", "b=2" and "", and the last, empty entry is dropped below, so
    // that a write does not add a blank line at each round trip.
    text.lines = content.split(QLatin1Char('\n'));
    for (QString& line : text.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!text.lines.isEmpty() && text.lines.last().isEmpty())
        text.lines.removeLast();
    return text;
}

} // namespace

IniEntries ReadIniSection(const QString& path, const QString& section) {
    IniEntries entries;
    bool inSection = false;
    QString failure;
    const FileText text = readLines(path, failure);
    if (!failure.isEmpty())
        throw Error(QStringLiteral("The settings file %1 cannot be read: %2. Check its access "
                                   "rights.")
                        .arg(QDir::toNativeSeparators(path), failure));
    for (const QString& line : text.lines) {
        if (const auto name = sectionOf(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        // Lines before the first header are never in a section, so they are skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 skips lines with no '=' and lines starting with '=' (an empty key); ';'
        // comment lines are skipped even when they hold an '='.
        if (!inSection || equals <= 0 || line.trimmed().startsWith(QLatin1Char(';')))
            continue;
        // Only the key is trimmed: "a = 1" gives the key "a" and the value " 1".
        entries.append({line.left(equals).trimmed(), line.mid(equals + 1)});
    }
    return entries;
}

std::optional<QString> IniValue(const IniEntries& entries, const QString& key) {
    // When a key appears twice, the first one wins.
    for (const auto& [name, value] : entries)
        if (sameName(name, key))
            return value;
    return std::nullopt;
}

void WriteIniSection(const QString& path, const QString& section, const IniEntries& entries) {
    QString failure;
    const FileText original = readLines(path, failure);
    // The header is written with the name as passed, so its case may differ from the header it
    // replaces.
    QStringList sectionLines{QLatin1Char('[') + section + QLatin1Char(']')};
    for (const auto& [name, value] : entries)
        sectionLines << name + QLatin1Char('=') + value;

    // The first section of that name is replaced in place, further copies of it are dropped,
    // and without one the section is appended.
    QStringList lines;
    bool written = false;
    bool skipping = false;
    // skipping stays set until the next header, so every line of a replaced or duplicate section,
    // its comments included, is dropped.
    for (const QString& line : original.lines) {
        if (const auto name = sectionOf(line)) {
            skipping = sameName(*name, section);
            if (skipping && !written) {
                // The blank line keeps the new section apart from the header that follows it.
                lines << sectionLines << QString();
                written = true;
            }
            if (skipping)
                continue;
        }
        if (!skipping)
            lines << line;
    }
    // Also removes the blank line added above when the section was the file's last.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (!written) {
        if (!lines.isEmpty())
            lines << QString();
        lines << sectionLines;
    }

    QSaveFile file(path);
    // The file always ends with a line end.
    const QByteArray bytes = (lines.join(original.lineEnd) + original.lineEnd).toUtf8();
    // A file that cannot be read is not replaced: its other sections would be lost.
    if (failure.isEmpty() &&
        (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()))
        failure = file.errorString();
    if (!failure.isEmpty())
        throw Error(QStringLiteral("The settings file %1 cannot be written: %2. The window's "
                                   "settings of this run are not kept; check that the folder "
                                   "can be written.")
                        .arg(QDir::toNativeSeparators(path), failure));
}

} // namespace qslsync
