/*
 * Reads chosen fields of many rows of one log table by primary key and keeps them for lookup by
 * key and field name. read checks that the table exists and selects the table's first column plus
 * each requested field the table has. It queries the keys in groups of keysPerStatement and stores
 * each row's values under its key's text. hasField, hasRow and value answer from those stored
 * rows: a field or key that was not read gives false or a null QVariant.
 */
#include "LogRowValues.h"

#include "LogDatabase.h"
#include "SqlQsoResult.h"
#include "core/Error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace qslsync {

namespace {

// Keys per statement: few enough for any database's limit on a statement's values.
constexpr qsizetype keysPerStatement = 100;

// A key as the rows are found by: the integer 7 read back as 7, 7.0 or "7" is one QSO.
QString keyText(const QVariant& key) {
    // The keys asked about and the keys read back both go through toString, so a key is found
    // whenever the two give the same text.
    return key.toString();
}

bool hasTable(const LogDatabase& database, const QString& table) {
    // A closed connection lists no tables: that is not a table gone.
    if (!database.isOpen())
        throw Error(QStringLiteral("The host logger's log database is not open, so the table %1 "
                                   "cannot be read. Check the host logger's install folder "
                                   "(InstallPath) and start the program again.")
                        .arg(table));
    // Table names are compared without regard to case.
    const QStringList tables = database.connection().tables(QSql::Tables);
    return tables.contains(table, Qt::CaseInsensitive);
}

} // namespace

LogRowValues LogRowValues::read(LogDatabase& database, const QString& table,
                                const QStringList& fields, const QVariantList& keys) {
    LogRowValues found;
    // A missing table gives an empty result with tableExists_ false rather than an error.
    found.tableExists_ = hasTable(database, table);
    if (!found.tableExists_)
        return found;
    const QStringList columns = database.columnsOf(table);
    // The first column is selected first, as the key each row is stored under.
    QStringList selected{LogDatabase::quotedName(columns.first())};
    for (const QString& field : fields) {
        // Fields are deduplicated by lower-case name, so a field asked for twice, in any case, is
        // selected once.
        const QString name = field.toLower();
        if (found.fieldIndexes_.contains(name))
            continue;
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const QString& c) {
            return c.compare(field, Qt::CaseInsensitive) == 0;
        });
        // A field the table lacks is skipped, so hasField reports it missing and value returns
        // null for it.
        if (column == columns.end())
            continue;
        // The index points into the stored values, which leave out the key column: the first field
        // found is selected as column 1 and stored at index 0.
        found.fieldIndexes_.insert(name, int(selected.size()) - 1);
        selected << LogDatabase::quotedName(*column);
    }
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (")
                               .arg(selected.join(QStringLiteral(", ")),
                                    LogDatabase::quotedName(table), selected.first());
    // For example, 250 keys run as three statements with 100, 100 and 50 placeholders, and an
    // empty key list runs no statement.
    for (qsizetype from = 0; from < keys.size(); from += keysPerStatement) {
        const QVariantList some = keys.mid(from, keysPerStatement);
        QStringList marks(some.size(), QStringLiteral("?"));
        QSqlQuery query =
            RunStatement(database.connection(),
                         select + marks.join(QStringLiteral(", ")) + QLatin1Char(')'), some, table);
        while (query.next()) {
            QVariantList values;
            for (int i = 1; i < selected.size(); ++i)
                values << query.value(i);
            // A key text read twice keeps the values of the last row read.
            found.rows_.insert(keyText(query.value(0)), values);
        }
        // Checked after the loop, because a failed next() ends it just as the last row does.
        if (query.lastError().isValid())
            throw Error(QStringLiteral("Reading the table %1 failed: %2")
                            .arg(table, query.lastError().text()));
    }
    return found;
}

bool LogRowValues::hasField(const QString& field) const {
    return fieldIndexes_.contains(field.toLower());
}

bool LogRowValues::hasRow(const QVariant& key) const {
    return rows_.contains(keyText(key));
}

QVariant LogRowValues::value(const QVariant& key, const QString& field) const {
    const auto row = rows_.constFind(keyText(key));
    const auto index = fieldIndexes_.constFind(field.toLower());
    if (row == rows_.cend() || index == fieldIndexes_.cend())
        return {};
    return row->at(*index);
}

} // namespace qslsync
