#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace qslsync {

// lotw.ini, the program's own settings file next to its executable: the windows' state and the
// service settings. These functions are its one reader and writer.
//
// Its text is UTF-8 when the file is valid UTF-8, and otherwise the ANSI code page
// (Windows-1252 off Windows), in which an earlier installation on Windows wrote it; a UTF-8
// byte-order mark is no text. Section and key names compare without regard to case, as Windows
// does.

// The key=value lines of one section, in file order. Values are kept exactly as written (no
// quoting, no escapes, no lists), so any text a control holds comes back unchanged.
using IniEntries = QList<std::pair<QString, QString>>;

struct IniSection {
    QString name;
    IniEntries entries;
};

// The lotw.ini next to the executable.
QString LotwIniPath();

// The entries of the section; none when the file or the section is missing. Throws Error naming
// the file when it exists but cannot be read.
IniEntries ReadIniSection(const QString& path, const QString& section);
// The value of a key.
std::optional<QString> IniValue(const IniEntries& entries, const QString& key);

// Replaces each of these sections in place (further copies of it are dropped; a missing one is
// appended) and keeps every other byte of the file, in the file's own encoding; the file is
// created when missing. Throws Error naming the file when it cannot be read or written: a file
// that cannot be read is not replaced, since its other sections would be lost.
void WriteIniSections(const QString& path, const QList<IniSection>& sections);

} // namespace qslsync
