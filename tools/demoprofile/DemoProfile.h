#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

namespace qslsync {

struct DemoProfileOptions {
    // The folder that receives the host logger's install folder ("<root>/Morvex_Log/").
    QString root;
    // The configuration folder whose Morvex_Log3/registry.ini stands in for the registry (on
    // Windows the registry itself is written).
    QString configHome;
    int qsosPerLog = 300;
    unsigned seed = 1;
    // The TrustedQSL program named by TrustedQSLPatch.
    QString trustedQslPath;
};

// A complete host-logger profile: registry values, Morvex_Log3.ini, the db, Download and
// "LoTW Logs" folders, a TrustedQSL station file and a SQLite log database with three logs.
struct DemoProfile {
    QString installPath; // ends in "/"
    QString databaseFile;
    QString registryFile; // as QSettings opens it with RegistryFormat()
    QString stationDataFile;
    QStringList logNames;  // in Aconfig order; the first is the current log
    QStringList logTables; // LogFileName of each log
};

// The host logger's settings are in the registry on Windows, HKEY_CURRENT_USER\Software\Morvex_Log3
// (the program reads them there), and in an INI stand-in elsewhere.
QSettings::Format RegistryFormat();

// Writes the profile; throws Error when a file cannot be written.
DemoProfile BuildDemoProfile(const DemoProfileOptions& options);

} // namespace qslsync
