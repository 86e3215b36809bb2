#pragma once

#include <QString>

namespace qslsync {

// Reads one value of an ini file written by a Windows program, the host logger's own.
// Compatibility: as Windows itself reads it: section and key names without regard to case, the
// value trimmed and freed of one pair of enclosing quotes, backslashes, commas and semicolons taken
// as they stand, the file in the ANSI code page unless a byte-order mark says otherwise. The
// default when the file, the section or the key is missing.
QString ReadIniText(const QString& path, const QString& section, const QString& key,
                    const QString& defaultValue = QString());

} // namespace qslsync
