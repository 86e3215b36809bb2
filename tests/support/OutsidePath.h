#pragma once

#include <QString>

namespace qslsync {

// A file's path as a program outside the process's own system sees it. Under Wine, the 32-bit
// SQLite ODBC driver the tests use is a Linux library that takes paths as given, so it needs the
// Unix path; everywhere else the path is the same.
QString OutsidePath(const QString& path);

} // namespace qslsync
