#include "ReportMatcher.h"

#include "hostlog/Error.h"
#include "hostlog/LogDatabase.h"

namespace qslsync {

ReportMatcher::ReportMatcher(LogDatabase& database, const QString& logSet, ReportForm form,
                             std::function<void(const QString& message)> searchFailed)
    : database_(database), logSet_(logSet), form_(form), searchFailed_(std::move(searchFailed)),
      tables_(database.ListLogTablesOfSet(logSet)) {
    if (tables_.isEmpty())
        throw Error(QStringLiteral("The log set \"%1\" of the current log holds no log, so no "
                                   "confirmation can be matched. Check the log's settings in "
                                   "Morvex_Log.")
                        .arg(logSet));
}

bool ReportMatcher::MatchReportQso(const ReportQso& record, const RowAction& action) {
    if (!record.bandKnown)
        return false;
    bool matched = false;
    for (const QString& table : tables_) {
        std::unique_ptr<QsoResult> rows;
        if (form_ == ReportForm::Lotw) {
            // One log that cannot be searched must not keep the others from being searched.
            try {
                rows = database_.FindQsos(table, record.call, record.band, record.qsoDate,
                                          record.mode);
            } catch (const Error&) {
                if (searchFailed_)
                    searchFailed_(QStringLiteral("Error in ") + record.call);
                continue;
            }
        } else {
            rows = database_.FindQsos(table, record.call, record.band, record.qsoDate, record.mode);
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
