#pragma once

#include <QStringList>

namespace qslsync {

class ConsoleOutput;

// A run from the command line: the workflows it names, one after another, on the host logger's
// current log, with the settings a press of the window's button would use, under the run lock
// of that log. Gives the exit status (ExitStatus). Nothing is changed when the command line,
// the configuration or the station location is wrong, or another run holds the log.
int RunFromCommandLine(const QStringList& arguments, ConsoleOutput& output);

// The program's entry when it is given arguments: an application without windows, which needs
// no display.
int RunCommandLineProgram(int argc, char* argv[]);

} // namespace qslsync
