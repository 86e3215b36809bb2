/*
 * Trims every log setting, and resets the whole configuration to its defaults.
 */
#include "HostConfig.h"

namespace qslsync {

LogSettings LogSettings::trimmed() const {
    return {qsoTable.trimmed(),     logSet.trimmed(),   eqslUser.trimmed(),
            eqslPassword.trimmed(), lotwUser.trimmed(), lotwPassword.trimmed()};
}

void HostConfig::clear() {
    *this = HostConfig();
}

} // namespace qslsync
