#pragma once

#include <QString>
#include <array>

namespace qslsync {

// The six texts of a log's Aconfig row.
struct LogSettings {
    QString LogFileName;
    QString LogSet;
    QString EQSLUserName;
    QString EQSLPassword;
    QString ELotWUserName;
    QString ELotWPassword;

    LogSettings trimmed() const;
};

using FrequencyFlags = std::array<bool, 5>;

// What the program knows of the host logger: read at start-up, and the current log's settings
// again whenever the host logger switches logs.
struct HostConfig {
    QString InstallPath;
    QString LogName;
    QString LogFileName;
    QString LogSet;
    QString EQSLUserName;
    QString EQSLPassword;
    QString ELotWUserName;
    QString ELotWPassword;
    bool Freqformat1_Checked = false;
    bool Freqformat2_Checked = false;
    bool Freqformat3_Checked = false;
    bool Freqformat4_Checked = false;
    bool Freqformat5_Checked = false;

    void adoptLogSettings(const LogSettings& settings);
    FrequencyFlags frequencyFlags() const;
    void clear();
};

} // namespace qslsync
