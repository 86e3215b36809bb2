#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qslsync {

// The exit statuses of a run from the command line.
enum ExitStatus {
    ExitSucceeded = 0,
    ExitWorkflowFailed = 1,
    ExitWrongCommandLine = 2,
    ExitConfigurationNotLoaded = 3,
    ExitLogHeldByAnotherRun = 4,
};

// What --run can name: the action button's workflows, and the "Upload ADIF" button's with a file.
enum class CommandLineWorkflow { LotwUpload, LotwDownload, EqslDownload, ClubLogUpload };

// The name by which the command line knows the workflow ("lotw-upload").
QString WorkflowName(CommandLineWorkflow workflow);

// What the command line asks for.
struct CommandLineRequest {
    enum class Kind { Run, Help, Version };
    Kind kind = Kind::Run;
    // In the order given.
    QList<CommandLineWorkflow> workflows;
    // The ADIF file for clublog-upload, as an absolute path.
    QString clubLogFile;
    // The station location that replaces the saved one in this run.
    std::optional<QString> location;
};

struct ParsedCommandLine {
    CommandLineRequest request;
    // One line saying what is wrong; empty when the command line is right.
    QString error;
};

// Reads the program's arguments (the first is the program itself). A clublog-upload file that
// does not exist, or is no file, makes the command line wrong.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

// What --help prints: usage, options, workflows, what counts as failed, and the exit statuses.
QString CommandLineHelp();

} // namespace qslsync
