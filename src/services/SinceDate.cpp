#include "SinceDate.h"

#include "JournaledRun.h"
#include "core/Clock.h"
#include "hostlog/HostSettings.h"

namespace qslsync {

QString SinceDateKey() {
    return QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW");
}

std::optional<SinceDate> SinceDateOfValue(const QString& registryValue) {
    if (registryValue.compare(QLatin1String("LotWDate_Date"), Qt::CaseInsensitive) == 0)
        return SinceDate::Lotw;
    if (registryValue.compare(QLatin1String("eQSLDate_Date"), Qt::CaseInsensitive) == 0)
        return SinceDate::Eqsl;
    return std::nullopt;
}

void MoveSinceDate(JournaledRun& run, WorkflowUi& ui, SinceDate which, const DownloadInputs& inputs,
                   const QString& registryValue) {
    // The interval limits the QSO dates asked for, not the dates the confirmations arrived:
    // confirmations received meanwhile for QSOs outside it are still to be fetched.
    if (inputs.interval)
        return;
    const QDate since = Clock::current().nowUtc().date();
    ui.setSinceDate(which, since);
    // Compatibility: the value is only ever replaced, never created, as the host logger expects.
    HostSettings key(SinceDateKey());
    if (key.isOpen() && key.valueExists(registryValue))
        run.writeSinceDate(registryValue, since);
}

} // namespace qslsync
