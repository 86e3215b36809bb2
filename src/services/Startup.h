#pragma once

#include "hostlog/HostConfigLoader.h"

#include <QString>
#include <QStringList>

namespace qslsync {

// What the window's creation reads: the host logger's values, and TrustedQSL's station
// locations. error is empty when loading ran to its end.
struct StartupValues : HostStartup {
    QStringList stationLocations;
    QString error;
};

// The steps of the window's creation, in order: the QSO entry window's registry values, the
// download dates, TrustedQSL's station locations, then the current log with the database. An
// error ends loading at its step; what was set before stays.
StartupValues LoadStartup(HostConfig& config, LogDatabase& database);

} // namespace qslsync
