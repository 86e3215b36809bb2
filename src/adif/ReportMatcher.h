#pragma once

#include "ReportQso.h"

#include <QString>
#include <functional>

namespace qslsync {

class LogDatabase;
class QsoResult;

// What a workflow does with a found row (mark it confirmed, copy fields); it may edit and post.
using RowAction = std::function<void(QsoResult& row)>;

// Searches confirmations in every log of a log set and hands each found row to the row action.
class ReportMatcher {
public:
    // searchFailed shows "Error in " + call for a failing search in the LoTW form.
    ReportMatcher(LogDatabase& database, const QString& logSet, ReportForm form,
                  std::function<void(const QString& message)> searchFailed);
    // True when at least one log held the QSO.
    bool MatchReportQso(const ReportQso& record, const RowAction& action);

private:
    LogDatabase& database_;
    QString logSet_;
    ReportForm form_;
    std::function<void(const QString&)> searchFailed_;
};

} // namespace qslsync
