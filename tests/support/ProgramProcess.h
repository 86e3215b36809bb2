#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace qslsync {

class TestProfile;

// The real program, copied into the profile's program folder (it keeps lotw.ini beside itself);
// gives its path.
QString InstallProgram(const TestProfile& profile);

// The environment for a run from the command line: the profile's (inherited from this process),
// without a display, so that a window would fail to open, and without a credential store, so
// that the user's own is never reached.
QProcessEnvironment HeadlessEnvironment(const TestProfile& profile);

// A finished run of the program: its exit status and the lines it printed on each stream.
struct ProgramRun {
    int exitCode = -1;
    QStringList output;
    QStringList errors;
    // For failure messages.
    QString transcript() const;
};

// Runs the program to its end (at most two minutes).
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const QString& workingFolder = {});
// The lines of a finished or ended process.
ProgramRun FinishedRun(QProcess& process);

} // namespace qslsync
