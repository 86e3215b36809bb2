#pragma once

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

} // namespace qslsync
