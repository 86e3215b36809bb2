#pragma once

#include "adif/ReportMatcher.h"

#include <QStringList>

namespace qslsync {

// Matching as a plain search would do it: one findQsos per confirmation and log, the found test
// on the first row, every row in the LoTW form and the first in the eQSL form; a failing search
// is reported in the LoTW form and ends the run in the eQSL form. The yardstick that the
// benchmarks and the equivalence test hold ReportMatcher against.
class SearchEachRecord {
public:
    SearchEachRecord(LogDatabase& database, const QString& logSet, ReportForm form,
                     std::function<void(const QString& message)> searchFailed);
    bool match(const ReportQso& record, const RowAction& action);

private:
    LogDatabase& database_;
    ReportForm form_;
    std::function<void(const QString&)> searchFailed_;
    QStringList tables_;
};

} // namespace qslsync
