/*
 * Runs the program's workflows against a fresh test profile. The constructor swaps the clock, host
 * windows and text-editor opener for the run's own objects, held in seams_ while the run lives,
 * and then opens the profile's database. errorOf hands a new context to the chosen workflow and
 * turns an Error into its message. The registry helpers read and clear values under the one key
 * that holds the download dates.
 */
#include "WorkflowRun.h"

#include "core/Error.h"
#include "core/TextEditor.h"
#include "services/ClubLogUpload.h"
#include "services/EqslDownload.h"
#include "services/Workflows.h"

#include <QFile>

namespace qslsync {

namespace {

// A value name is appended directly, e.g. LotWDate_Date, which is why the prefix ends in a slash.
const QString datesKey = QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/");

} // namespace

WorkflowRun::WorkflowRun(const ServiceSettings& services, int qsosPerLog)
    : profile(qsosPerLog), config(profile.hostConfig()), services(services),
      log(profile.profile().databaseFile) {
    ui.lotwDownload.since = ui.eqslDownload.since = QDate(2024, 1, 1);
    seams_.replace(Clock::setCurrent, &clock);
    seams_.replace(HostWindows::setCurrent, &host);
    seams_.replace(SetTextEditorOpener, [this](const QString& path) { opened.append(path); });
    database.openHostDatabase(config.installPath);
}

QString WorkflowRun::errorOf(TestedWorkflow workflow, const QString& adifPath) {
    // Built once per call, so each run sees the current config, database, ui and services.
    WorkflowContext run = context();
    try {
        switch (workflow) {
        case TestedWorkflow::LotwUpload:
            RunWorkflow(Workflow::LotwUpload, run);
            break;
        case TestedWorkflow::LotwDownload:
            RunWorkflow(Workflow::LotwDownload, run);
            break;
        case TestedWorkflow::EqslDownload:
            RunWorkflow(Workflow::EqslDownload, run);
            break;
        case TestedWorkflow::ClubLogOnDemand:
            RunClubLogOnDemand(run, adifPath);
            break;
        case TestedWorkflow::IgnoreList:
            OpenIgnoreList();
            break;
        }
    } catch (const Error& error) {
        // Only Error becomes a message; any other exception passes on to the test.
        return error.message();
    }
    // A null text means the workflow ended without an Error.
    return {};
}

QStringList WorkflowRun::setTables() const {
    return {QStringLiteral("Log_Main"), QStringLiteral("Log_Portable")};
}

QVariant WorkflowRun::registryValue(const QString& name) const {
    return profile.registryValue(datesKey + name);
}

void WorkflowRun::removeRegistryValue(const QString& name) {
    // An empty QVariant is passed for the name; the profile decides what that does to the value.
    profile.setRegistryValue(datesKey + name, QVariant());
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file yields an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace qslsync
