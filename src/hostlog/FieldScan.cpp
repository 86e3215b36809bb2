/*
 * Streams a table's rows through a callback. It asks the database for the table's columns, selects
 * the first column plus the requested fields (every name quoted), and passes each row's first
 * value and field values to the visitor.
 */
#include "FieldScan.h"

#include "LogDatabase.h"
#include "SqlQsoResult.h"
#include "core/Error.h"

#include <QSqlError>
#include <vector>

namespace qslsync {

void ScanFields(LogDatabase& database, const QString& table, const QStringList& fields,
                const FieldsVisitor& visit) {
    // The table's first column is its primary key; asking for the columns also checks that the
    // database is open and the table exists.
    const QStringList columns = database.columnsOf(table);
    if (columns.isEmpty())
        throw Error(QStringLiteral("The table %1 has no columns.").arg(table));
    QStringList selected{LogDatabase::quotedName(columns.first())};
    for (const QString& field : fields)
        selected << LogDatabase::quotedName(field);
    QSqlQuery query =
        RunStatement(database.connection(),
                     QStringLiteral("SELECT %1 FROM %2")
                         .arg(selected.join(QStringLiteral(", ")), LogDatabase::quotedName(table)),
                     {}, table);
    // One buffer is reused for every row, and the span points into it, so a visitor must copy any
    // value it keeps.
    std::vector<QVariant> values(fields.size());
    while (query.next()) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            values[i] = query.value(int(i) + 1);
        visit(query.value(0), values);
    }
    // next() also returns false when the query fails, so the error is checked only after the loop.
    if (query.lastError().isValid())
        throw Error(
            QStringLiteral("Reading the table %1 failed: %2").arg(table, query.lastError().text()));
}

} // namespace qslsync
