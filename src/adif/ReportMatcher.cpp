#include "ReportMatcher.h"

#include "core/Error.h"
#include "hostlog/LogDatabase.h"

namespace qslsync {

namespace {

// An error of the row action ends the run in both forms; only a failing search is caught.
struct RowActionError {
    Error error;
};

} // namespace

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
    return *indexes_.insert(table, QsoIndex(database_, table, texts_));
}

void ReportMatcher::matchInTable(const QString& table, const ReportQso& record,
                                 const RowAction& action, bool& found) {
    const double band = LogDatabase::bandValue(record.band);
    const QVariantList keys =
        indexOf(table).candidates(texts_, record.call, band, record.qsoDate, record.mode);
    bool first = true;
    for (const QVariant& key : keys) {
        const std::unique_ptr<QsoResult> row = database_.findQsoByKey(
            table, key, record.call, record.band, record.qsoDate, record.mode);
        if (row->eof())
            continue;
        // The found test looks at the first row a search would return.
        if (first && !row->found())
            return;
        first = false;
        found = true;
        try {
            action(*row);
        } catch (const Error& error) {
            throw RowActionError{error};
        }
        if (form_ == ReportForm::Eqsl)
            break;
    }
}

bool ReportMatcher::match(const ReportQso& record, const RowAction& action) {
    if (!record.bandKnown)
        return false;
    bool matched = false;
    for (const QString& table : tables_) {
        try {
            matchInTable(table, record, action, matched);
        } catch (const RowActionError& failure) {
            throw failure.error;
        } catch (const Error&) {
            if (form_ == ReportForm::Eqsl)
                throw;
            // One log that cannot be searched must not keep the others from being searched.
            if (searchFailed_)
                searchFailed_(QStringLiteral("Error in ") + record.call);
        }
    }
    return matched;
}

} // namespace qslsync
