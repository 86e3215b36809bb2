#include "LotwIni.h"

#include "core/AppPaths.h"
#include "core/Error.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <algorithm>

namespace qslsync {

namespace {

const QByteArray utf8Bom("\xef\xbb\xbf");

// The ANSI code page in which an earlier installation on Windows wrote the file: Converter is
// QStringDecoder or QStringEncoder.
template <typename Converter> Converter ansiCodePage() {
#ifdef Q_OS_WIN
    return Converter(QStringConverter::System);
#else
    return Converter("windows-1252");
#endif
}

bool isUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8);
    (void)QString(decoder.decode(bytes));
    return !decoder.hasError();
}

// One line of the file: its bytes and line end as they stand, and its text.
struct Line {
    QByteArray content;
    QByteArray ending;
    QString text;
};

struct IniText {
    QByteArray bom;
    bool ansi = false;
    QList<Line> lines;
    // For the lines this program writes: the file's own, else the system's habit.
#ifdef Q_OS_WIN
    QByteArray lineEnd = "\r\n";
#else
    QByteArray lineEnd = "\n";
#endif

    QByteArray encode(const QString& text) const {
        return ansi ? QByteArray(ansiCodePage<QStringEncoder>().encode(text)) : text.toUtf8();
    }
};

IniText parse(QByteArray bytes) {
    IniText text;
    if (bytes.startsWith(utf8Bom)) {
        text.bom = utf8Bom;
        bytes.remove(0, utf8Bom.size());
    }
    text.ansi = !isUtf8(bytes);
    QStringDecoder decodeAnsi = ansiCodePage<QStringDecoder>();
    bool sawLineEnd = false;
    bool sawCrLf = false;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        Line line;
        if (end < 0) {
            line.content = bytes.mid(start);
            end = bytes.size();
        } else {
            sawLineEnd = true;
            const bool crlf = end > start && bytes.at(end - 1) == '\r';
            sawCrLf = sawCrLf || crlf;
            line.content = bytes.mid(start, end - start - (crlf ? 1 : 0));
            line.ending = crlf ? QByteArray("\r\n") : QByteArray("\n");
            ++end;
        }
        line.text = text.ansi ? decodeAnsi.decode(line.content) : QString::fromUtf8(line.content);
        text.lines.append(line);
        start = end;
    }
    if (sawLineEnd)
        text.lineEnd = sawCrLf ? QByteArray("\r\n") : QByteArray("\n");
    return text;
}

// The file's text; empty for a missing file. failure gets the reason when it cannot be read.
IniText readText(const QString& path, QString& failure) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
        return {};
    }
    return parse(file.readAll());
}

// The section name of a "[name]" line, or none for any other line.
std::optional<QString> sectionOf(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('[')) &&
        trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return std::nullopt;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QStringList sectionLines(const IniSection& section) {
    QStringList lines{QLatin1Char('[') + section.name + QLatin1Char(']')};
    for (const auto& [name, value] : section.entries)
        lines << name + QLatin1Char('=') + value;
    return lines;
}

// Whether the ANSI code page holds the line. Read back rather than asked of the encoder: on
// Windows, Qt's system code page puts "?" or a look-alike for what it lacks and reports nothing.
bool ansiHolds(const QString& line) {
    const QByteArray bytes = ansiCodePage<QStringEncoder>().encode(line);
    return QString(ansiCodePage<QStringDecoder>().decode(bytes)) == line;
}

// A file in the ANSI code page stays in it unless the new text does not fit; then the whole
// file changes to UTF-8, the other lines with the same text.
void chooseEncoding(IniText& text, const QList<QStringList>& newLines) {
    if (!text.ansi)
        return;
    const bool fits = std::all_of(newLines.begin(), newLines.end(), [](const QStringList& lines) {
        return std::all_of(lines.begin(), lines.end(), ansiHolds);
    });
    if (fits)
        return;
    text.ansi = false;
    for (Line& line : text.lines)
        line.content = line.text.toUtf8();
}

bool endsWithBlankLine(const QByteArray& bytes) {
    return bytes.endsWith("\n\n") || bytes.endsWith("\n\r\n");
}

} // namespace

QString LotwIniPath() {
    return ProgramFile(QStringLiteral("lotw.ini"));
}

IniEntries ReadIniSection(const QString& path, const QString& section) {
    QString failure;
    const IniText text = readText(path, failure);
    if (!failure.isEmpty())
        throw Error(QStringLiteral("The settings file %1 cannot be read: %2. Its settings are "
                                   "not used, and the window's settings of this run are not "
                                   "kept; check the file's access rights.")
                        .arg(QDir::toNativeSeparators(path), failure));
    IniEntries entries;
    bool inSection = false;
    for (const Line& line : text.lines) {
        if (const auto name = sectionOf(line.text)) {
            inSection = sameName(*name, section);
            continue;
        }
        const qsizetype equals = line.text.indexOf(QLatin1Char('='));
        if (!inSection || equals <= 0 || line.text.trimmed().startsWith(QLatin1Char(';')))
            continue;
        entries.append({line.text.left(equals).trimmed(), line.text.mid(equals + 1)});
    }
    return entries;
}

std::optional<QString> IniValue(const IniEntries& entries, const QString& key) {
    for (const auto& [name, value] : entries)
        if (sameName(name, key))
            return value;
    return std::nullopt;
}

void WriteIniSections(const QString& path, const QList<IniSection>& sections) {
    QString failure;
    IniText text = readText(path, failure);
    QList<QStringList> newLines;
    for (const IniSection& section : sections)
        newLines << sectionLines(section);
    chooseEncoding(text, newLines);

    QByteArray bytes = text.bom;
    QList<bool> written(sections.size(), false);
    const auto writeSection = [&](qsizetype index) {
        for (const QString& line : newLines[index])
            bytes += text.encode(line) + text.lineEnd;
        written[index] = true;
    };
    // Each section is replaced where it first stands, set apart from what follows by a blank
    // line; every other line goes out exactly as it came in.
    bool skipping = false;
    bool blankLineDue = false;
    for (const Line& line : text.lines) {
        if (const auto name = sectionOf(line.text)) {
            qsizetype own = -1;
            for (qsizetype i = 0; i < sections.size() && own < 0; ++i)
                if (sameName(*name, sections[i].name))
                    own = i;
            skipping = own >= 0;
            if (skipping && !written[own]) {
                writeSection(own);
                blankLineDue = true;
            }
            if (!skipping && blankLineDue) {
                bytes += text.lineEnd;
                blankLineDue = false;
            }
        }
        if (!skipping)
            bytes += line.content + line.ending;
    }
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (written[i])
            continue;
        if (bytes.size() > text.bom.size()) {
            if (!bytes.endsWith('\n'))
                bytes += text.lineEnd;
            if (!endsWithBlankLine(bytes))
                bytes += text.lineEnd;
        }
        writeSection(i);
    }

    QSaveFile file(path);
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
