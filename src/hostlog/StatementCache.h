#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace qslsync {

// The statements a run repeats for every QSO it touches (a QSO read by its key, a write of its
// fields), each prepared once on the log's connection and run again with new values: on a large
// report preparing them each time cost more than running them.
//
// A statement's result must be read to its end, or dropped, before the same statement runs
// again: the cache hands out the one query it keeps for it.
class StatementCache {
public:
    // Runs the statement with these values bound in order, preparing it on its first use; Error
    // as RunStatement gives it.
    QSqlQuery& run(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
                   const QString& table);
    // Drops every statement: before the connection closes.
    void clear() { statements_.clear(); }

private:
    // A few statements per table and row action; a growing set means texts that differ by
    // more than their values, and it is started afresh.
    static constexpr int kept = 64;

    QHash<QString, QSqlQuery> statements_;
};

} // namespace qslsync
