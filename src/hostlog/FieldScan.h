#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <span>

namespace qslsync {

class LogDatabase;

// Hands every row of the table, in the table's own order, to visit: its primary key, then the
// named fields in the order given, as stored. Streamed, so a large log takes no more memory here
// than a small one. Throws Error with the database's message when the table or a field cannot be
// read.
using FieldsVisitor = std::function<void(const QVariant& key, std::span<const QVariant> fields)>;
void ScanFields(LogDatabase& database, const QString& table, const QStringList& fields,
                const FieldsVisitor& visit);

// A stored date: a date value (Access), or a text that begins "yyyy-MM-dd" (the SQLite
// stand-in); invalid for anything else.
QDate StoredDate(const QVariant& value);
// A stored Yes/No: Access's own type, or 0 and -1 in the stand-in; any other number is Yes too.
bool StoredYesNo(const QVariant& value);

} // namespace qslsync
