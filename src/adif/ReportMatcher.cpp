#include "ReportMatcher.h"

#include "core/Decimal.h"
#include "core/Error.h"
#include "hostlog/LogDatabase.h"

namespace qslsync {

ReportMatcher::ReportMatcher(LogDatabase& database, const QString& logSet, ReportForm form,
                             std::function<void(const QString& message)> searchFailed)
    : database_(database), logSet_(logSet), form_(form), searchFailed_(std::move(searchFailed)),
      tables_(database.tablesOfLogSet(logSet)) {
    if (tables_.isEmpty())
        throw Error(QStringLiteral("The log set \"%1\" of the current log holds no log, so no "
                                   "confirmation can be matched. Check the log's settings in "
                                   "Morvex_Log.")
                        .arg(logSet));
}

const QsoIndex& ReportMatcher::indexOf(const QString& table) {
    if (const auto known = indexes_.constFind(table); known != indexes_.cend())
        return *known;
    // A log that cannot be read is tried again at the next confirmation, as a search would be.
    return *indexes_.insert(table, QsoIndex(database_, table));
}

bool ReportMatcher::searched(const ReportQso& record, const std::function<void()>& search) {
    try {
        search();
        return true;
    } catch (const Error&) {
        // Compatibility: in the eQSL form a log that cannot be searched ends the run; in the LoTW
        // form it is reported as "Error in <call>" and the other logs are searched all the same.
        if (form_ == ReportForm::Eqsl)
            throw;
        if (searchFailed_)
            searchFailed_(QStringLiteral("Error in ") + record.call);
        return false;
    }
}

void ReportMatcher::matchInTable(const QString& table, const ReportQso& record,
                                 const std::optional<double>& band, const RowAction& action,
                                 bool& found) {
    QVariantList keys;
    if (!searched(record, [&] {
            // A band that is no number fails each log's search with bandValue's error.
            keys = indexOf(table).candidates(record.call,
                                             band ? *band : LogDatabase::bandValue(record.band),
                                             record.qsoDate, record.mode);
        }))
        return;
    bool first = true;
    for (const QVariant& key : keys) {
        std::unique_ptr<QsoResult> row;
        bool firstRowEmpty = false;
        if (!searched(record, [&] {
                row = database_.findQsoByKey(table, key, record.call, *band, record.qsoDate,
                                             record.mode);
                // The found test looks at the first row a search would return.
                firstRowEmpty = first && !row->eof() && !row->found();
            }))
            return;
        if (row->eof())
            continue;
        if (firstRowEmpty)
            return;
        first = false;
        found = true;
        // An error of the row action ends the run in both forms.
        action(*row);
        // Compatibility: in the LoTW form every row of a log that holds the QSO is confirmed, in
        // the eQSL form the first.
        if (form_ == ReportForm::Eqsl)
            break;
    }
}

bool ReportMatcher::match(const ReportQso& record, const RowAction& action) {
    if (!record.bandKnown)
        return false;
    // Read once for all the logs.
    const std::optional<double> band = ParseDecimal(record.band);
    bool matched = false;
    for (const QString& table : tables_)
        matchInTable(table, record, band, action, matched);
    return matched;
}

} // namespace qslsync
