/*
 * Keeps one prepared query per statement text, preparing it on first use and running it again with
 * new values on later calls.
 */
#include "StatementCache.h"

#include "SqlQsoResult.h"

namespace qslsync {

QSqlQuery& StatementCache::run(const QSqlDatabase& db, const QString& statement,
                               const QVariantList& values, const QString& table) {
    auto known = statements_.find(statement);
    if (known == statements_.end()) {
        // Once kept statements are cached, the whole cache is dropped, not only the oldest entry.
        if (statements_.size() >= kept)
            statements_.clear();
        known = statements_.insert(statement, PrepareStatement(db, statement, table));
    }
    ExecPrepared(*known, values, table);
    return *known;
}

} // namespace qslsync
