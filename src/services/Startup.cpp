/*
 * Runs the startup loading steps in order in one try; an Error stops the remaining steps and its
 * message goes into startup.error.
 */
#include "Startup.h"

#include "TrustedQsl.h"
#include "core/Error.h"

namespace qslsync {

StartupValues LoadStartup(HostConfig& config, LogDatabase& database) {
    StartupValues startup;
    try {
        LoadEntryWindowValues(config, startup);
        LoadDownloadDates(startup);
        startup.stationLocations = ReadStationLocations(StationDataFile());
        LoadCurrentLog(config, database, startup);
    } catch (const Error& error) {
        startup.error = error.message();
    }
    return startup;
}

} // namespace qslsync
