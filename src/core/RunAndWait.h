#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qslsync {

// What became of a program that was run to its end.
struct ProgramRun {
    bool started = false;
    // Its exit code; -1 when it did not start or did not end normally.
    int exitCode = -1;
    // What it printed (standard output and error, merged), when that was collected.
    QByteArray output;
};

enum class ProgramOutput { PassedOn, Collected };

// Starts the program with these arguments (never through a shell) and waits for its end
// without handling window events; returns at once when it cannot be started. What the program
// prints is passed on to where this program's output goes, or collected into the result.
ProgramRun RunAndWait(const QString& program, const QStringList& arguments,
                      ProgramOutput output = ProgramOutput::PassedOn);

} // namespace qslsync
