/*
 * Matches one confirmation by running findQsos against each table of the log set in turn and
 * handing what it finds to the action. The form decides how a failed search is handled and how
 * many found rows reach the action. The result says whether any table found the QSO.
 */
#include "SearchEachRecord.h"

#include "core/Error.h"
#include "hostlog/LogDatabase.h"

namespace qslsync {

SearchEachRecord::SearchEachRecord(LogDatabase& database, const QString& logSet, ReportForm form,
                                   std::function<void(const QString& message)> searchFailed)
    : database_(database), form_(form), searchFailed_(std::move(searchFailed)),
      tables_(database.tablesOfLogSet(logSet)) {}

bool SearchEachRecord::match(const ReportQso& record, const RowAction& action) {
    // A record whose band is unknown is never searched and counts as unmatched.
    if (!record.bandKnown)
        return false;
    bool matched = false;
    for (const QString& table : tables_) {
        std::unique_ptr<QsoResult> rows;
        try {
            rows = database_.findQsos(table, record.call, record.band, record.qsoDate, record.mode);
        } catch (const Error&) {
            // In the eQSL form the error leaves match() at once; in the LoTW form it is reported
            // and the next table is still searched.
            if (form_ == ReportForm::Eqsl)
                throw;
            if (searchFailed_)
                searchFailed_(QStringLiteral("Error in ") + record.call);
            continue;
        }
        if (!rows->found())
            continue;
        matched = true;
        if (form_ == ReportForm::Eqsl) {
            action(*rows);
            continue;
        }
        while (!rows->eof()) {
            action(*rows);
            rows->next();
        }
    }
    return matched;
}

} // namespace qslsync
