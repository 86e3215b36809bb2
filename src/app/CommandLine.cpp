/*
 * Turns the program's arguments into a request. ParseCommandLine runs a QCommandLineParser
 * prepared by setUp and answers help or version first. It then requires --run, turns its comma
 * lists into an ordered list of distinct workflows, and checks the positional file only against
 * clublog-upload. Errors travel as text in ParsedCommandLine.error rather than as exceptions, and
 * parsing returns once one is set. CommandLineHelp uses the same setUp, so its option list matches
 * what is parsed, and adds sections on workflows, output, failure and exit status.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace qslsync {

namespace {

// This one order serves both the lookup of a name and the list of names shown in an
// unknown-workflow message.
constexpr CommandLineWorkflow namedWorkflows[] = {
    CommandLineWorkflow::LotwUpload, CommandLineWorkflow::LotwDownload,
    CommandLineWorkflow::EqslDownload, CommandLineWorkflow::ClubLogUpload};

const QString runOption = QStringLiteral("run");
const QString locationOption = QStringLiteral("location");

std::optional<CommandLineWorkflow> workflowNamed(const QString& name) {
    // Names match exactly, letter case included: "LoTW-Upload" is unknown.
    for (const CommandLineWorkflow workflow : namedWorkflows)
        if (WorkflowName(workflow) == name)
            return workflow;
    return std::nullopt;
}

QString workflowNames() {
    QStringList names;
    for (const CommandLineWorkflow workflow : namedWorkflows)
        names << WorkflowName(workflow);
    return names.join(QStringLiteral(", "));
}

// The parser with the program's options; the help and version options are returned so that
// the caller can ask for them.
struct Options {
    QCommandLineOption help;
    QCommandLineOption version;
};

Options setUp(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Without arguments qslsync opens its window. With --run it runs the named workflows one "
        "after another without a window, with the settings a press of the window's button "
        "would use, and exits."));
    parser.addOption({runOption,
                      QStringLiteral("Runs these workflows, in this order (see Workflows below)."),
                      QStringLiteral("WORKFLOW[,WORKFLOW...]")});
    parser.addOption({locationOption,
                      QStringLiteral("TrustedQSL's station location for lotw-upload in this run, "
                                     "in place of the one the window keeps."),
                      QStringLiteral("NAME")});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The ADIF file for clublog-upload."),
                                 QStringLiteral("[FILE]"));
    // Only the help and version option objects are kept; help-all is checked by name in
    // ParseCommandLine.
    return {parser.addHelpOption(), parser.addVersionOption()};
}

// The workflows of every --run, in order; error gets what is wrong with them.
QList<CommandLineWorkflow> workflowsOf(const QStringList& values, QString& error) {
    QList<CommandLineWorkflow> workflows;
    for (const QString& value : values) {
        // Every --run value is split on commas and appended in order: "--run
        // lotw-upload,lotw-download --run eqsl-download" gives three workflows. A trailing comma
        // gives an empty item, which is an error.
        for (const QString& item : value.split(QLatin1Char(','))) {
            const QString name = item.trimmed();
            const std::optional<CommandLineWorkflow> workflow = workflowNamed(name);
            if (!workflow) {
                error = name.isEmpty()
                            ? QStringLiteral("--run names an empty workflow in \"%1\".").arg(value)
                            : QStringLiteral("Unknown workflow \"%1\"; the workflows are %2.")
                                  .arg(name, workflowNames());
                // On the first error the list comes back empty, so no partial list of workflows is
                // ever run.
                return {};
            }
            // A duplicate is refused even when it comes from another --run option.
            if (workflows.contains(*workflow)) {
                error = QStringLiteral("The workflow %1 is named twice.").arg(name);
                return {};
            }
            workflows.append(*workflow);
        }
    }
    return workflows;
}

// The clublog-upload file as an absolute path; error gets what is wrong with the arguments.
QString clubLogFileOf(const CommandLineRequest& request, const QStringList& arguments,
                      QString& error) {
    const bool wanted = request.workflows.contains(CommandLineWorkflow::ClubLogUpload);
    // A positional argument is allowed only when clublog-upload is among the workflows.
    if (!wanted && !arguments.isEmpty()) {
        error = QStringLiteral("Unexpected argument \"%1\": only clublog-upload takes a file.")
                    .arg(arguments.first());
        return {};
    }
    if (!wanted)
        return {};
    if (arguments.isEmpty()) {
        error = QStringLiteral("clublog-upload needs the ADIF file as the argument after the list "
                               "of workflows.");
        return {};
    }
    if (arguments.size() > 1) {
        error = QStringLiteral("Unexpected argument \"%1\": clublog-upload takes one file.")
                    .arg(arguments.at(1));
        return {};
    }
    const QFileInfo file(arguments.first());
    // A missing file, or one that is no file, sets the error but still returns the absolute path;
    // the error is what tells the caller to stop.
    if (!file.exists())
        error = QStringLiteral("The ADIF file \"%1\" for clublog-upload does not exist.")
                    .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    else if (!file.isFile())
        error = QStringLiteral("\"%1\" for clublog-upload is not a file.")
                    .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    return file.absoluteFilePath();
}

} // namespace

QString WorkflowName(CommandLineWorkflow workflow) {
    switch (workflow) {
    case CommandLineWorkflow::LotwUpload:
        return QStringLiteral("lotw-upload");
    case CommandLineWorkflow::LotwDownload:
        return QStringLiteral("lotw-download");
    case CommandLineWorkflow::EqslDownload:
        return QStringLiteral("eqsl-download");
    case CommandLineWorkflow::ClubLogUpload:
        // ClubLogUpload falls out of the switch to the final return, as does any value outside the
        // enum.
        break;
    }
    return QStringLiteral("clublog-upload");
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options = setUp(parser);
    ParsedCommandLine parsed;
    // An unknown option or a missing option value makes parse fail, and Qt's text becomes the
    // error.
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    CommandLineRequest& request = parsed.request;
    // Help, then version, win over everything else, even an invalid --run list.
    if (parser.isSet(options.help) || parser.isSet(QStringLiteral("help-all"))) {
        request.kind = CommandLineRequest::Kind::Help;
        return parsed;
    }
    if (parser.isSet(options.version)) {
        request.kind = CommandLineRequest::Kind::Version;
        return parsed;
    }
    if (!parser.isSet(runOption)) {
        parsed.error = QStringLiteral("Nothing to run: give --run WORKFLOW[,WORKFLOW...].");
        return parsed;
    }
    request.workflows = workflowsOf(parser.values(runOption), parsed.error);
    // Returns before the file check, so a bad workflow list is the only error reported.
    if (!parsed.error.isEmpty())
        return parsed;
    request.clubLogFile = clubLogFileOf(request, parser.positionalArguments(), parsed.error);
    // The location is taken whenever it is given, even with no lotw-upload in the list.
    if (parser.isSet(locationOption))
        request.location = parser.value(locationOption);
    return parsed;
}

QString CommandLineHelp() {
    QCommandLineParser parser;
    setUp(parser);
    // Qt names the program by the path it was started with.
    QString text = parser.helpText();
    // The usage line begins with the path the program was started with; everything before "
    // [options]" is replaced, and nothing changes when that text is missing or comes first.
    if (const qsizetype end = text.indexOf(QStringLiteral(" [options]")); end > 0)
        text.replace(0, end, QStringLiteral("Usage: qslsync"));
    // The hand-written sections follow Qt's generated option list.
    return text + QStringLiteral(R"(
Workflows:
  lotw-upload     Uploads the QSOs of the current log not yet sent to LoTW, signed by
                  TrustedQSL, and to Club Log as well when "Upload to Clublog with LoTW" is
                  ticked in the window.
  lotw-download   Fetches the LoTW confirmations since the last download and marks the QSOs of
                  the current log set.
  eqsl-download   Fetches the eQSL inbox since the last download and marks the QSOs of the
                  current log set.
  clublog-upload  Uploads the ADIF file FILE to Club Log.

Output:
  One line per message: "WORKFLOW: KIND: text", KIND being info, warning, error or progress
  (at most once a second). Info and progress go to standard output, warnings and errors to
  standard error. No window or dialog opens and nothing waits for a key; the lists of
  unmatched confirmations are written but not opened.

Failure:
  A workflow fails when it shows a warning or an error, or stops with an error: a refused
  login, a fetch that failed, a report cut short, nothing signed, QSOs that TrustedQSL left
  out, a file that could not be deleted, a Club Log upload that was not accepted. Notes such
  as "No QSO to send." and lists of unmatched confirmations are no failure. A failed workflow
  does not stop the ones after it.

Exit status:
  0  every workflow ran and succeeded
  1  a workflow failed (the others still ran, each reported), or the run lock could not be made
  2  the command line is wrong: an unknown workflow or option, a missing FILE, a station
     location TrustedQSL does not know
  3  the host configuration (or lotw.ini) could not be loaded
  4  another run holds the log
)");
}

} // namespace qslsync
