#include "ClubLogUpload.h"

#include "ClubLogClient.h"
#include "WorkflowContext.h"
#include "core/Delay.h"
#include "core/TextFiles.h"

#include <QDir>

namespace qslsync {

namespace {

constexpr std::uint32_t infoShownMs = 5000;

QString refusedNotice() {
    return QStringLiteral("Club Log refused these account details (403). Correct the e-mail, "
                          "password or callsign on the Clublog settings tab: until then no "
                          "further upload is sent with them, so that Club Log does not block "
                          "this computer.");
}

QString heldBackNotice() {
    return QStringLiteral("Error 403: Club Log refused these account details earlier, so "
                          "nothing was sent. Correct the e-mail, password or callsign on the "
                          "Clublog settings tab before uploading again.");
}

// Shows the lines in the info window for five seconds while the window stays usable.
void showInfo(WorkflowUi& ui, const QStringList& lines) {
    ui.openClubLogInfo();
    for (const QString& line : lines)
        ui.addClubLogInfoLine(line);
    Delay(infoShownMs);
    ui.closeClubLogInfo();
}

// The lines that explain a refusal beyond the entry point's own failure line.
QStringList refusalLines(const ClubLogReply& reply) {
    if (reply.heldBack)
        return {heldBackNotice()};
    if (reply.status == 403)
        return {refusedNotice()};
    return {};
}

// Without a response the failure line is the bare word "Error ": this line says why.
QStringList noResponseLines(const ClubLogReply& reply) {
    if (reply.heldBack || reply.status != 0)
        return {};
    return {QStringLiteral("Club Log could not be reached: %1.").arg(reply.failure)};
}

} // namespace

void RunClubLogStepOfLotw(WorkflowContext& context, const QString& adifPath) {
    const ClubLogReply reply =
        UploadAdifToClubLog(adifPath, context.ui.clubLogAccount(), context.services);
    if (reply.status == 200) {
        showInfo(context.ui, {ClubLogUploadOkLine()});
        return;
    }
    // Kept so the user can upload the log to Club Log later; the LoTW clean-up leaves it.
    const QStringList adifLines = ReadTextLines(adifPath);
    WriteTextLines(
        QDir(context.config.installPath).filePath(QStringLiteral("LoTW Logs/Clublog_ADIF.adi")),
        adifLines);
    // The file's text as the window shows it: each line, the last one too, ends with its line
    // break, so the closing words stand on a line of their own.
    const QString adifText = adifLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QStringList lines{QStringLiteral("Error ") + adifText +
                      QStringLiteral(" Clublog file is created")};
    lines += refusalLines(reply);
    lines += noResponseLines(reply);
    // The file's text says nothing of the answer, so any other status is named.
    if (!reply.heldBack && reply.status != 0 && reply.status != 403)
        lines.append(QStringLiteral("Club Log answered with HTTP status %1.").arg(reply.status));
    showInfo(context.ui, lines);
}

void RunClubLogOnDemand(WorkflowContext& context, const QString& path) {
    const ClubLogReply reply =
        UploadAdifToClubLog(path, context.ui.clubLogAccount(), context.services);
    if (reply.status == 200) {
        showInfo(context.ui, {ClubLogUploadOkLine()});
        return;
    }
    QStringList lines;
    if (!reply.heldBack)
        lines.append(QStringLiteral("Error ") + reply.text);
    lines += refusalLines(reply);
    lines += noResponseLines(reply);
    showInfo(context.ui, lines);
}

} // namespace qslsync
