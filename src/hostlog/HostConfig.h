#pragma once

#include <QString>
#include <array>

namespace qslsync {

// A log's settings in the host logger's Aconfig table, as LogDatabase::logSettings reads them.
struct LogSettings {
    // The table holding the log's QSOs.
    QString qsoTable;
    // The log set: the logs whose QSOs a confirmation is searched in.
    QString logSet;
    QString eqslUser;
    QString eqslPassword;
    QString lotwUser;
    QString lotwPassword;

    LogSettings trimmed() const;
};

// The host logger's five frequency formats, the first set one deciding how a QSO's frequency
// text is read.
using FrequencyFlags = std::array<bool, 5>;

// What the program knows of the host logger: read at start-up, and the current log's settings
// again whenever the host logger switches logs.
struct HostConfig {
    // The host logger's folder, ending in a separator.
    QString installPath;
    // The current log's name, as the host logger shows it.
    QString logName;
    // The current log's settings.
    LogSettings log;
    FrequencyFlags frequencyFlags{};

    void clear();
};

} // namespace qslsync
