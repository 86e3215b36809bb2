#pragma once

#include "HostConfig.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qslsync {

class LogDatabase;

// What the window shows of the host logger's configuration. A field is set only when loading
// reached the step that fills it.
struct HostStartup {
    std::optional<QString> trustedQslPath;
    std::optional<QDate> lotwDate;
    std::optional<QDate> eqslDate;
    std::optional<QString> caption;
};

// The host logger's steps of the window's creation. Each throws Error at the first value it
// cannot read; what it set before stays. A registry key that cannot be opened is passed over.

// The registry values of the QSO entry window: the TrustedQSL path and the frequency formats.
void LoadEntryWindowValues(HostConfig& config, HostStartup& startup);
// The dates from which the last LoTW and eQSL downloads asked for confirmations.
void LoadDownloadDates(HostStartup& startup);
// The install path, the current log's name, the log database and the current log's settings.
void LoadCurrentLog(HostConfig& config, LogDatabase& database, HostStartup& startup);

} // namespace qslsync
