#pragma once

#include "QsoIndex.h"
#include "ReportQso.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qslsync {

class LogDatabase;
class QsoResult;

// What a workflow does with a found row (mark it confirmed, copy fields); it may edit and post.
using RowAction = std::function<void(QsoResult& row)>;

// Searches confirmations in every log of a log set and hands each found row to the row action.
//
// A search statement per confirmation and log would read a whole log each time when the log has
// no index on these fields, as an Access log often has not. Instead each log is read once, at
// its first search, into a QsoIndex (about 50 bytes per QSO); a confirmation then looks up its
// candidate rows there, and each candidate is read again by its primary key with the full search
// condition just before the row action gets it. So the database still decides what matches, and the
// action sees the row as it is now, also when the host logger changed it during the run; a row that
// no longer matches is left alone. QSOs added to a log after its index was read are not found in
// that run.
class ReportMatcher {
public:
    // searchFailed shows "Error in " + call for a failing search in the LoTW form. Lists the
    // set's logs once for the run, and throws Error when the set lists none, so that a wrong
    // log set is reported once, before any confirmation is read.
    ReportMatcher(LogDatabase& database, const QString& logSet, ReportForm form,
                  std::function<void(const QString& message)> searchFailed);
    // True when at least one log held the QSO. The time is not compared. A confirmation whose
    // band is outside the band table is not searched and does not match. The row action gets
    // the rows of each log in the order a search of that log returns them: in the LoTW form
    // every row, in the eQSL form the first.
    bool match(const ReportQso& record, const RowAction& action);

private:
    // Runs the action on the rows of one log and sets found when the log holds the QSO.
    void matchInTable(const QString& table, const ReportQso& record,
                      const std::optional<double>& band, const RowAction& action, bool& found);
    // Runs one search of a log; false when it failed and the log is passed over.
    bool searched(const ReportQso& record, const std::function<void()>& search);
    const QsoIndex& indexOf(const QString& table);

    LogDatabase& database_;
    QString logSet_;
    ReportForm form_;
    std::function<void(const QString&)> searchFailed_;
    QStringList tables_;
    QHash<QString, QsoIndex> indexes_;
};

} // namespace qslsync
