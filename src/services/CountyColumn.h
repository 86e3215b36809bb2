#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace qslsync {

class LogDatabase;

// The county of a LoTW confirmation goes into a field whose name the user types. The name is
// only ever used when it is one of the columns of every QSO table of the log set, so no other
// text can reach a statement.
class CountyColumn {
public:
    CountyColumn(LogDatabase& database, const QStringList& tables)
        : database_(database), tables_(tables) {}
    // The field as a column name; Error naming the field and the first table that lacks it.
    // The tables' columns are read at the first call; a table that cannot be read is passed
    // over, since no row can come from it.
    QString checked(const QString& field) const;

private:
    LogDatabase& database_;
    QStringList tables_;
    mutable QHash<QString, std::optional<QStringList>> columns_;
};

} // namespace qslsync
