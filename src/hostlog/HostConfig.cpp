#include "HostConfig.h"

namespace qslsync {

LogSettings LogSettings::trimmed() const {
    return {LogFileName.trimmed(),  LogSet.trimmed(),        EQSLUserName.trimmed(),
            EQSLPassword.trimmed(), ELotWUserName.trimmed(), ELotWPassword.trimmed()};
}

void HostConfig::adoptLogSettings(const LogSettings& settings) {
    LogFileName = settings.LogFileName;
    LogSet = settings.LogSet;
    EQSLUserName = settings.EQSLUserName;
    EQSLPassword = settings.EQSLPassword;
    ELotWUserName = settings.ELotWUserName;
    ELotWPassword = settings.ELotWPassword;
}

FrequencyFlags HostConfig::frequencyFlags() const {
    return {Freqformat1_Checked, Freqformat2_Checked, Freqformat3_Checked, Freqformat4_Checked,
            Freqformat5_Checked};
}

void HostConfig::clear() {
    *this = HostConfig();
}

} // namespace qslsync
