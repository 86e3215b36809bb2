#pragma once

#include "SeamGuard.h"
#include "demoprofile/DemoProfile.h"
#include "hostlog/HostConfig.h"
#include "hostlog/Journal.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace qslsync {

// A host-logger profile in a temporary folder, with the process pointed at it while the object
// lives: XDG_CONFIG_HOME (the registry stand-in), XDG_DATA_HOME (the journal, the program's
// journal while the profile lives), TQSLDIR (the station file) and the program folder (lotw.ini,
// Submode.txt, lists) all lie inside it, so no test touches the real user's files.
class TestProfile {
public:
    explicit TestProfile(int qsosPerLog = 40, const QString& trustedQslPath = {});
    ~TestProfile();

    const DemoProfile& profile() const { return profile_; }
    QString root() const { return dir_.path(); }
    QString programFolder() const;
    QString installPath() const { return profile_.installPath; }
    Journal& journal() { return *journal_; }
    // What the program reads of this profile at start-up: its current log "Main" in the log set
    // "Home", with the demo accounts.
    HostConfig hostConfig() const;

    // A value of the registry stand-in by its group path ("Morvex_Log3/InstallPath"), invalid
    // when missing; setting a null value removes it.
    QVariant registryValue(const QString& key) const;
    void setRegistryValue(const QString& key, const QVariant& value);

private:
    QTemporaryDir dir_;
    DemoProfile profile_;
    std::unique_ptr<Journal> journal_;
    SeamGuards seams_;
};

// The folder of the built executables and the repository's test data.
QString BinaryFolder();
// One of the built programs by its name ("faketqsl"), with ".exe" on Windows.
QString BuiltProgram(const QString& name);
QString TestDataFile(const QString& name);

// Writes the bytes as the file, making its folder first; false when that cannot be done.
bool WriteFile(const QString& path, const QByteArray& bytes);

} // namespace qslsync
