#pragma once

#include "WorkflowUi.h"

#include <QString>

namespace qslsync {

// After a download that arrived whole: moves the since date to today's date in UTC and stores it
// as a day number in the host logger's registry value, but only where the host logger keeps
// that value already. A download limited to an interval of QSO dates leaves it as it was.
void MoveSinceDate(WorkflowUi& ui, SinceDate which, const DownloadInputs& inputs,
                   const QString& registryValue);

} // namespace qslsync
