/*
 * Reads one key from an ini file by decoding the whole file, splitting it into lines and tracking
 * whether each line lies in the wanted section. The first matching key wins. Each section header
 * decides anew, so a section named twice is searched in both places.
 */
#include "IniFile.h"

#include "core/TextFiles.h"

#include <QFile>

namespace qslsync {

namespace {

QString unquoted(const QString& value) {
    // Strips a pair only when both ends hold the same quote: 'abc' gives abc, while "abc' stays as
    // it is.
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString ReadIniText(const QString& path, const QString& section, const QString& key,
                    const QString& defaultValue) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    bool inSection = false;
    for (const QString& rawLine : SplitLines(DecodeText(file.readAll()))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            // A header with no closing bracket leaves every line after it outside the section
            // until the next header.
            inSection = end > 0 &&
                        line.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        return unquoted(line.mid(equals + 1).trimmed());
    }
    return defaultValue;
}

} // namespace qslsync
