/*
 * Carries a command-line run from its arguments to an exit status. RunFromCommandLine parses the
 * arguments and answers --help or --version at once. Otherwise it reads the window's saved state
 * and the host logger's configuration, checks any --location, takes the run lock, and only then
 * passes the request to runWorkflows. Every failure before the lock is one "qslsync: error:" line
 * with its own exit status, so nothing runs or changes. runWorkflows shares one ConsoleUi and one
 * journal across the workflows, follows the host's log selection again before each one, and keeps
 * going after a workflow fails.
 */
#include "CommandLineRun.h"

#include "CommandLine.h"
#include "ConsoleOutput.h"
#include "ConsoleUi.h"
#include "core/Error.h"
#include "core/TextEditor.h"
#include "hostlog/HostSettings.h"
#include "hostlog/HostWindows.h"
#include "hostlog/Journal.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/RunLock.h"
#include "services/ClubLogUpload.h"
#include "services/EqslDownload.h"
#include "services/LotwDownload.h"
#include "services/LotwUpload.h"
#include "services/SavedControls.h"
#include "services/Startup.h"
#include "services/WorkflowContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>

namespace qslsync {

namespace {

const QString programName = QStringLiteral("qslsync");

// The message is collapsed to one line so each error stays a single line on standard error, and
// the status is returned so that callers can write return failWith(...).
int failWith(ConsoleOutput& output, int status, const QString& text) {
    output.writeError(programName + QStringLiteral(": error: ") + OneLine(text));
    return status;
}

// The log the host logger shows now, as the window's poll would have adopted it.
void followHostLogSelection(HostConfig& config, LogDatabase& database) {
    // No selection, or the name already in config, leaves config as it is; only a different name
    // replaces both the log name and that log's settings, and the callers catch an Error thrown
    // from here.
    const std::optional<QString> selected = HostWindows::current().logSelectorText();
    if (!selected || *selected == config.logName)
        return;
    config.logName = *selected;
    config.log = database.logSettings(*selected);
}

// Used only in the message for a log database that could not be opened: a registry key under the
// current user on Windows, the settings file elsewhere.
QString hostSettingsPlace() {
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\Morvex_Log3");
#else
    return QDir::toNativeSeparators(HostSettings::standInFile());
#endif
}

// The host logger's configuration as the window loads it at its creation; an error tells what
// could not be loaded.
StartupValues loadHostConfiguration(HostConfig& config, LogDatabase& database, QString& error) {
    // Each check below runs only while error is still empty, so the first problem found is the one
    // reported; the startup values are returned anyway, and the caller uses them only when error
    // is empty.
    StartupValues startup = LoadStartup(config, database);
    error = startup.error;
    if (error.isEmpty() && !database.isOpen())
        error = QStringLiteral("Morvex_Log's settings (%1) could not be opened, so no log is "
                               "known.")
                    .arg(hostSettingsPlace());
    if (error.isEmpty()) {
        try {
            // Follows the host's selection before the log-name check, so a log chosen in the host
            // window makes up for an empty saved name.
            followHostLogSelection(config, database);
        } catch (const Error& failure) {
            error = failure.message();
        }
    }
    if (error.isEmpty() && config.logName.isEmpty())
        error = QStringLiteral("Morvex_Log names no current log: LogName in the section "
                               "[EditNewQso] of \"%1\" is missing or empty.")
                    .arg(QDir::toNativeSeparators(config.installPath +
                                                  QStringLiteral("Morvex_Log3.ini")));
    return startup;
}

// Empty when the name matches a known location, ignoring case; for example, "home" against
// {"Home", "Portable"} gives an empty string, while "club" gives a message ending in "\"Home\",
// \"Portable\"."
QString locationError(const QString& location, const QStringList& locations) {
    if (locations.contains(location, Qt::CaseInsensitive))
        return {};
    QStringList quoted;
    for (const QString& name : locations)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return locations.isEmpty()
               ? QStringLiteral("The station location \"%1\" is unknown: TrustedQSL has no "
                                "station locations.")
                     .arg(location)
               : QStringLiteral("The station location \"%1\" is not one of TrustedQSL's station "
                                "locations: %2.")
                     .arg(location, quoted.join(QStringLiteral(", ")));
}

// A LotW upload counts only when the saved controls also send to Club Log; the result decides
// whether the password is read at all.
bool usesClubLog(const CommandLineRequest& request, const SavedControls& saved) {
    return request.workflows.contains(CommandLineWorkflow::ClubLogUpload) ||
           (request.workflows.contains(CommandLineWorkflow::LotwUpload) && saved.clubLogWithLotw);
}

// The --location given wins over the saved one, missing since dates fall back to initialSinceDate,
// and a missing TrustedQSL path becomes empty; the password stays empty here and is filled in only
// after the lock is taken.
ConsoleUi::Inputs inputsOf(const CommandLineRequest& request, const SavedControls& saved,
                           const StartupValues& startup) {
    ConsoleUi::Inputs inputs;
    inputs.upload = {startup.trustedQslPath.value_or(QString()),
                     request.location.value_or(saved.location), saved.keepFiles,
                     saved.clubLogWithLotw};
    inputs.lotwSince = startup.lotwDate.value_or(initialSinceDate);
    inputs.eqslSince = startup.eqslDate.value_or(initialSinceDate);
    inputs.lotwModeGroup = saved.modeGroupLotwDownload;
    inputs.eqslModeGroup = saved.modeGroupEqslDownload;
    inputs.copy = {saved.copyGrid, saved.copyState, saved.copyIota, saved.copyCounty,
                   saved.countyField};
    inputs.account = {saved.clubLogEmail, QString(), saved.clubLogCallsign};
    return inputs;
}

void runWorkflow(CommandLineWorkflow workflow, WorkflowContext& context,
                 const QString& clubLogFile) {
    // Only the Club Log workflow takes clubLogFile; the others get everything from the context.
    switch (workflow) {
    case CommandLineWorkflow::LotwUpload:
        RunLotwUpload(context);
        return;
    case CommandLineWorkflow::LotwDownload:
        RunLotwDownload(context);
        return;
    case CommandLineWorkflow::EqslDownload:
        RunEqslDownload(context);
        return;
    case CommandLineWorkflow::ClubLogUpload:
        RunClubLogOnDemand(context, clubLogFile);
        return;
    }
}

// Runs the workflow as the window's button would, on the log the host logger shows now; an
// error that ends it is reported, and the next workflow still runs.
void runReported(CommandLineWorkflow workflow, const CommandLineRequest& request,
                 HostConfig& config, LogDatabase& database, Journal& journal, ConsoleUi& ui) {
    // Resets the ui's failure flag and source name, so failed() below judges only this workflow.
    ui.beginWorkflow(WorkflowName(workflow));
    try {
        // Inside the try, so a selection that cannot be read ends only this workflow, as an error
        // line; a selection changed since the last workflow is adopted here.
        followHostLogSelection(config, database);
        ui.info(QStringLiteral("Started on the log \"%1\".").arg(config.logName));
        // A fresh context for each workflow, with service settings loaded again, but the same
        // config, database, ui and journal for the whole run.
        WorkflowContext context{config, database, ui, ServiceSettings::loadDefault(), journal};
        runWorkflow(workflow, context, request.clubLogFile);
    } catch (const Error& error) {
        ui.error(error.message());
    } catch (const std::exception& error) {
        ui.error(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ui.error(QStringLiteral("An unexpected error ended the workflow."));
    }
    // Any warning or error the workflow showed, including an exception reported just above, makes
    // the verdict Failed.
    if (ui.failed())
        ui.error(QStringLiteral("Failed."));
    else
        ui.info(QStringLiteral("Succeeded."));
}

// The Club Log password where the window finds it; read only for a run that uploads to Club
// Log, since the credential store may take a while to answer.
QString clubLogPassword(const IniEntries& state, ConsoleOutput& output) {
    // An unreachable store only gives a warning; the run goes on with whatever password the read
    // returned.
    const SavedPassword password = ReadClubLogPassword(state);
    if (password.storeUnavailable)
        output.writeError(programName + QStringLiteral(": warning: The credential store cannot be "
                                                       "reached, so the Club Log password is not "
                                                       "known to this run."));
    return password.password;
}

// Runs every workflow of the request, in order; the exit status says whether all succeeded.
int runWorkflows(const CommandLineRequest& request, HostConfig& config, LogDatabase& database,
                 const ConsoleUi::Inputs& inputs, ConsoleOutput& output) {
    // One ui serves every workflow, so a since date that one download sets is the one a later
    // download in the same run starts from.
    ConsoleUi ui(output, config, inputs);
    // The lists of unmatched confirmations are written and named, but no editor is started.
    SetTextEditorOpener([&ui](const QString& path) {
        ui.info(QStringLiteral("The unmatched confirmations are listed in \"%1\".").arg(path));
    });
    // Removes the opener on every exit, since it captures ui by reference and ui ends with this
    // function.
    const auto noEditor = qScopeGuard([] { SetTextEditorOpener(nullptr); });
    // The journal the window keeps, so that the History lists these runs and can undo them. One
    // that cannot be written fails each workflow before it changes anything.
    Journal journal;
    // The previous current journal is kept, and the guard below puts it back, so the global does
    // not point at this local journal after the function returns or throws.
    Journal* const previousJournal = Journal::setCurrent(&journal);
    const auto noJournal = qScopeGuard([previousJournal] { Journal::setCurrent(previousJournal); });
    bool anyFailed = false;
    for (const CommandLineWorkflow workflow : request.workflows) {
        runReported(workflow, request, config, database, journal, ui);
        // Once anyFailed is set, a later success does not clear it, so one failed workflow makes
        // the run exit with ExitWorkflowFailed.
        anyFailed = anyFailed || ui.failed();
    }
    return anyFailed ? ExitWorkflowFailed : ExitSucceeded;
}

} // namespace

int RunFromCommandLine(const QStringList& arguments, ConsoleOutput& output) {
    // A wrong command line gets a pointer to --help and returns before any configuration is read.
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (!parsed.error.isEmpty())
        return failWith(output, ExitWrongCommandLine,
                        parsed.error + QStringLiteral(" See qslsync --help."));
    const CommandLineRequest& request = parsed.request;
    if (request.kind == CommandLineRequest::Kind::Help) {
        output.writeOutput(CommandLineHelp().trimmed());
        return ExitSucceeded;
    }
    if (request.kind == CommandLineRequest::Kind::Version) {
        output.writeOutput(programName + QLatin1Char(' ') + QStringLiteral(QSLSYNC_VERSION));
        return ExitSucceeded;
    }

    IniEntries state;
    try {
        // The saved window state is read first; if it cannot be read, the run ends with
        // ExitConfigurationNotLoaded before the host configuration is touched.
        state = ReadIniSection(LotwIniPath(), mainWindowStateSection);
    } catch (const Error& error) {
        return failWith(output, ExitConfigurationNotLoaded, error.message());
    }
    HostConfig config;
    LogDatabase database;
    QString error;
    const StartupValues startup = loadHostConfiguration(config, database, error);
    if (!error.isEmpty())
        return failWith(output, ExitConfigurationNotLoaded,
                        QStringLiteral("The host configuration could not be loaded: ") + error);
    // The location is checked only when given, against the station locations loaded at startup,
    // and before the lock, so a wrong name changes nothing.
    if (request.location) {
        if (const QString wrong = locationError(*request.location, startup.stationLocations);
            !wrong.isEmpty())
            return failWith(output, ExitWrongCommandLine, wrong);
    }

    const SavedControls saved = SavedControls::fromEntries(state);
    ConsoleUi::Inputs inputs = inputsOf(request, saved, startup);

    // The lock is taken only after every check has passed and is held until this function returns.
    // HeldByOther has its own exit status; any other failure counts as a failed workflow.
    RunLock lock(config.installPath);
    switch (lock.tryTake()) {
    case RunLock::Outcome::Taken:
        break;
    case RunLock::Outcome::HeldByOther:
        return failWith(output, ExitLogHeldByAnotherRun, lock.obstacle());
    case RunLock::Outcome::Failed:
        return failWith(output, ExitWorkflowFailed, lock.obstacle());
    }

    // Read only after the lock is taken, and only when a workflow will upload to Club Log.
    if (usesClubLog(request, saved))
        inputs.account.password = clubLogPassword(state, output);
    return runWorkflows(request, config, database, inputs, output);
}

int RunCommandLineProgram(int argc, char* argv[]) {
    // Must exist before QCoreApplication::arguments() is read, and lives until the run returns.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(programName);
    QCoreApplication::setApplicationVersion(QStringLiteral(QSLSYNC_VERSION));
    // Attached before the output object exists and before any line is written.
    ConsoleOutput::attachToStartingConsole();
    ConsoleOutput output;
    return RunFromCommandLine(QCoreApplication::arguments(), output);
}

} // namespace qslsync
