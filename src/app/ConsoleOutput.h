#pragma once

#include <QString>

namespace qslsync {

// Standard output and error as plain lines, for a run from the command line. Each line is
// written whole and at once, so the two streams keep their order when they go to one file.
class ConsoleOutput {
public:
    virtual ~ConsoleOutput() = default;
    virtual void writeOutput(const QString& line);
    virtual void writeError(const QString& line);

    // Where the program was started from a console, its lines go there (see Win32Console.h).
    static void attachToStartingConsole();
};

// A message of several lines as one line: its lines, trimmed and without the empty ones,
// joined by " | ".
QString OneLine(const QString& text);

} // namespace qslsync
