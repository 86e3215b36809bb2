#pragma once

#include "hostlog/HostConfig.h"

#include <QString>
#include <QVariantList>
#include <functional>

namespace qslsync {

class QsoResult;

struct AdifExport {
    QString path;
    // The primary keys of the exported QSOs, so exactly these are marked once accepted.
    QVariantList exportedKeys;
};

// Writes the unsent QSOs of an open result (N rows, N > 0) to a new file
// InstallPath + "LoTW Logs/LoTW_ADIF_<local yyyyMMddhhmmss>.adi", streaming, reporting
// count * 100 / N after each record and handling pending events. Throws Error naming the QSO
// or the file; a partly written file stays.
AdifExport ExportUnsentQsos(QsoResult& unsent, int rowCount, const HostConfig& config,
                            const std::function<void(int)>& progress);

} // namespace qslsync
