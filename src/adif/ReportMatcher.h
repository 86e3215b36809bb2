#pragma once

#include "ReportQso.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qslsync {

class LogDatabase;
class QsoResult;

// What a workflow does with a found row (mark it confirmed, copy fields); it may edit and post.
using RowAction = std::function<void(QsoResult& row)>;

// Searches confirmations in every log of a log set and hands each found row to the row action.
class ReportMatcher {
public:
    // searchFailed shows "Error in " + call for a failing search in the LoTW form. Lists the
    // set's logs once for the run, and throws Error when the set lists none, so that a wrong
    // log set is reported once, before any confirmation is read.
    ReportMatcher(LogDatabase& database, const QString& logSet, ReportForm form,
                  std::function<void(const QString& message)> searchFailed);
    // True when at least one log held the QSO. The time is not compared. A confirmation whose
    // band is outside the band table is not searched and does not match.
    bool MatchReportQso(const ReportQso& record, const RowAction& action);

private:
    LogDatabase& database_;
    QString logSet_;
    ReportForm form_;
    std::function<void(const QString&)> searchFailed_;
    QStringList tables_;
};

} // namespace qslsync
