#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace qslsync {

// The key=value lines of one section of an ini file, in file order. Values are kept exactly as
// written (no quoting, no lists), so any text a control holds comes back unchanged.
using IniEntries = QList<std::pair<QString, QString>>;

// The entries of the section; none when the file or the section is missing. Throws Error naming
// the file when it exists but cannot be read.
IniEntries ReadIniSection(const QString& path, const QString& section);
// The value of a key (letters compared without regard to case, as Windows does).
std::optional<QString> IniValue(const IniEntries& entries, const QString& key);

// Replaces the section with these entries and leaves every other line of the file as it was;
// the file is created when missing. Throws Error naming the file when it cannot be written.
void WriteIniSection(const QString& path, const QString& section, const IniEntries& entries);

} // namespace qslsync
