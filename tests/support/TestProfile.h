#pragma once

#include "demoprofile/DemoProfile.h"
#include "hostlog/HostConfig.h"
#include "hostlog/Journal.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qslsync {

// A host-logger profile in a temporary folder, with the process pointed at it: XDG_CONFIG_HOME
// (the registry stand-in), XDG_DATA_HOME (the journal, the program's journal while the profile
// lives), TQSLDIR (the station file) and the program folder (lotw.ini, Submode.txt, lists) all
// lie inside it, so no test touches the real user's files.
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

private:
    QTemporaryDir dir_;
    DemoProfile profile_;
    std::unique_ptr<Journal> journal_;
};

// The folder of the built executables and the repository's test data.
QString BinaryFolder();
QString TestDataFile(const QString& name);

} // namespace qslsync
