#pragma once

#include "HostConfig.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qslsync {

class LogDatabase;

// What the window shows of the host configuration. A field is set only when loading reached
// the step that fills it; error is empty when loading ran to its end.
struct HostStartup {
    std::optional<QString> trustedQslPath;
    QStringList stationLocations;
    std::optional<QDate> lotwDate;
    std::optional<QDate> eqslDate;
    std::optional<QString> caption;
    QString error;
};

// The host-configuration steps of the window's creation: registry, ini file, TrustedQSL
// station locations, the database and the current log's settings. An error ends loading at its
// step; what was set before stays.
HostStartup LoadHostConfiguration(HostConfig& config, LogDatabase& database);

// A number (zero is false) or "True"/"False" in any letter case; anything else throws Error
// naming the text.
bool ParseBooleanText(const QString& text);

// The path of a shell folder given by its CSIDL number, created when missing, without a trailing
// separator; empty on failure. Off Windows only CSIDL_APPDATA (26) is known.
QString GetSpecialFolder(int csidl);

// TrustedQSL's station file: $TQSLDIR/station_data when TQSLDIR is set, else
// %APPDATA%/TrustedQSL/station_data on Windows and ~/.tqsl/station_data elsewhere.
QString StationDataFile();
// The station location names of that file, in file order; none when it is missing.
QStringList ReadStationLocations(const QString& path);

} // namespace qslsync
