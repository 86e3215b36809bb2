#pragma once

#include <QDate>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace qslsync {

// Values of the host logger's fields as a scan of a table hands them over (see ScanFields):
// Access's own types, or the texts and numbers of the SQLite stand-in.

// QSODate: a date value, or a text that begins "yyyy-MM-dd"; invalid for anything else.
QDate StoredDate(const QVariant& value);
// A Yes/No field: Access's own type, or 0 and -1; any other number is Yes too.
bool StoredYesNo(const QVariant& value);
// QSOTime as minutes since midnight, seconds dropped; none when it is no time of day.
std::optional<int> StoredMinuteOfDay(const QVariant& value);

// The minutes since midnight of a time written as the host logger writes QSOTime: hours and
// minutes, optionally seconds, one or two digits each, joined by colons, blanks around it
// allowed ("18:15:00", "9:05"). None for anything else.
std::optional<int> MinuteOfDay(QStringView text);

} // namespace qslsync
