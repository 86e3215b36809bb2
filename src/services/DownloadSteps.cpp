#include "DownloadSteps.h"

#include "core/Clock.h"
#include "hostlog/DayNumber.h"
#include "hostlog/HostSettings.h"

namespace qslsync {

int LineProgress(qsizetype i, qsizetype n) {
    if (n <= 1)
        return 100;
    return static_cast<int>(i * 100 / (n - 1));
}

void MoveSinceDate(WorkflowUi& ui, SinceDate which, const DownloadInputs& inputs,
                   const QString& registryValue) {
    // The interval limits the QSO dates asked for, not the dates the confirmations arrived:
    // confirmations received meanwhile for QSOs outside it are still to be fetched.
    if (inputs.interval)
        return;
    const QDate since = Clock::current().nowUtc().date();
    ui.setSinceDate(which, since);
    HostSettings key(QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW"));
    if (key.isOpen() && key.valueExists(registryValue))
        key.writeString(registryValue, DayNumberText(since));
}

} // namespace qslsync
