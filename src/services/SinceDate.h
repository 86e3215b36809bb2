#pragma once

#include "WorkflowUi.h"

#include <QString>
#include <optional>

namespace qslsync {

class JournaledRun;

// The host logger's registry key of the two since dates.
QString SinceDateKey();
// The since date a registry value of that key holds ("LotWDate_Date", "eQSLDate_Date").
std::optional<SinceDate> SinceDateOfValue(const QString& registryValue);

// After a download that arrived whole: moves the since date to today's date in UTC and stores it
// as a day number in the host logger's registry value, as a change of the run, but only where
// the host logger keeps that value already. A download limited to an interval of QSO dates
// leaves it as it was.
void MoveSinceDate(JournaledRun& run, WorkflowUi& ui, SinceDate which, const DownloadInputs& inputs,
                   const QString& registryValue);

} // namespace qslsync
