#include "DownloadSteps.h"

#include "hostlog/Clock.h"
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
    const QDate since = inputs.interval ? inputs.intervalEnd : Clock::current().nowUtc().date();
    ui.setSinceDate(which, since);
    HostSettings key(QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW"));
    if (key.isOpen() && key.valueExists(registryValue))
        key.writeString(registryValue, DayNumberText(since));
}

} // namespace qslsync
