#include "CountyColumn.h"

#include "core/Error.h"
#include "hostlog/LogDatabase.h"

#include <algorithm>

namespace qslsync {

namespace {

// Fields a QSO is found by, the sent and confirmation flags and dates, and every field a LoTW
// confirmation writes itself: county text there would overwrite the log's own data, or assign
// one field twice in a row.
const QStringList refusedFields{
    QStringLiteral("Callsign"),    QStringLiteral("DigiBand"),     QStringLiteral("QSODate"),
    QStringLiteral("QSOMode"),     QStringLiteral("LOTWSent"),     QStringLiteral("LoTWRec"),
    QStringLiteral("LoTWRecDate"), QStringLiteral("QSLReceQSLcc"), QStringLiteral("Grid"),
    QStringLiteral("State"),       QStringLiteral("IOTA"),
};

[[noreturn]] void refuse(const QString& field) {
    throw Error(QStringLiteral("The county field \"%1\" cannot be used: the program itself finds "
                               "QSOs by it or writes it. Choose one of State1 to State4 in the "
                               "box beside \"CNTY-->\", or clear \"CNTY-->\", and download the "
                               "report again.")
                    .arg(field));
}

// The table's columns; none when the table cannot be read. Such a log of the set gives no rows to
// write into: its searches fail and are reported one by one.
std::optional<QStringList> readableColumns(LogDatabase& database, const QString& table) {
    try {
        return database.columnsOf(table);
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace

QString CountyColumn::checked(const QString& field) const {
    if (refusedFields.contains(field, Qt::CaseInsensitive))
        refuse(field);
    QString column;
    for (const QString& table : tables_) {
        if (!columns_.contains(table))
            columns_.insert(table, readableColumns(database_, table));
        if (!columns_[table])
            continue;
        const QStringList& columns = *columns_[table];
        // Field names are matched without regard to case, as the database itself does.
        const auto it = std::find_if(columns.begin(), columns.end(), [&](const QString& name) {
            return name.compare(field, Qt::CaseInsensitive) == 0;
        });
        if (it == columns.end())
            throw Error(QStringLiteral("The county field \"%1\" is not a field of the QSO table "
                                       "\"%2\". Choose one of State1 to State4 in the box "
                                       "beside \"CNTY-->\", or clear \"CNTY-->\", and "
                                       "download the report again.")
                            .arg(field, table));
        // The first column is the table's key, by which every change finds its row.
        if (it == columns.begin())
            refuse(field);
        if (column.isEmpty())
            column = *it;
    }
    return column;
}

} // namespace qslsync
