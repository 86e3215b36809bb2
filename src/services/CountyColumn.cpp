#include "CountyColumn.h"

#include "hostlog/Error.h"
#include "hostlog/LogDatabase.h"

#include <algorithm>

namespace qslsync {

QString CountyColumn::checked(const QString& field) const {
    QString column;
    for (const QString& table : tables_) {
        if (!columns_.contains(table)) {
            // A log of the set whose table cannot be read gives no rows to write into: its
            // searches fail and are reported one by one.
            std::optional<QStringList> columns;
            try {
                columns = database_.columnsOf(table);
            } catch (const Error&) {
            }
            columns_.insert(table, columns);
        }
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
        if (column.isEmpty())
            column = *it;
    }
    return column;
}

} // namespace qslsync
