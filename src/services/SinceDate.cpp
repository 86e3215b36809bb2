#include "SinceDate.h"

#include "core/Clock.h"
#include "hostlog/DayNumber.h"
#include "hostlog/HostSettings.h"

namespace qslsync {

void MoveSinceDate(WorkflowUi& ui, SinceDate which, const DownloadInputs& inputs,
                   const QString& registryValue) {
    // The interval limits the QSO dates asked for, not the dates the confirmations arrived:
    // confirmations received meanwhile for QSOs outside it are still to be fetched.
    if (inputs.interval)
        return;
    const QDate since = Clock::current().nowUtc().date();
    ui.setSinceDate(which, since);
    // Compatibility: the value is only ever replaced, never created, as the host logger expects.
    HostSettings key(QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW"));
    if (key.isOpen() && key.valueExists(registryValue))
        key.writeString(registryValue, DayNumberText(since));
}

} // namespace qslsync
