#include "LotwUpload.h"

#include "ClubLogUpload.h"
#include "HttpClient.h"
#include "LotwReply.h"
#include "Multipart.h"
#include "TrustedQsl.h"
#include "WorkflowContext.h"
#include "adif/AdifExport.h"
#include "hostlog/Error.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/Routines.h"
#include "hostlog/TextFiles.h"

#include <QFile>
#include <QFileInfo>

namespace qslsync {

namespace {

// Has TrustedQSL sign the ADIF file and gives the signed file's content. Without a signed file
// the run cannot go on: the message says which file is missing and why TrustedQSL did not write
// it, and that the ADIF file is kept with every QSO still unsent.
QByteArray signWithTrustedQsl(const LotwUploadInputs& inputs, const QString& adifPath,
                              const QString& signedPath) {
    const bool started =
        RunAndWait(inputs.trustedQslPath, TrustedQslArguments(inputs.location, adifPath));
    QFile signedFile(signedPath);
    if (signedFile.open(QIODevice::ReadOnly)) {
        QByteArray bytes = signedFile.readAll();
        if (signedFile.error() == QFileDevice::NoError)
            return bytes;
    }
    QString why;
    if (!started) {
        why = QStringLiteral("TrustedQSL could not be started from \"%1\". Check the TrustedQSL "
                             "path on the LoTW Upload tab.")
                  .arg(inputs.trustedQslPath);
    } else {
        const int code = LastExitCode();
        why = QStringLiteral("TrustedQSL ended with exit status %1: %2.")
                  .arg(code)
                  .arg(TrustedQslExitMeaning(code));
    }
    throw Error(QStringLiteral("Cannot open the signed file \"%1\": %2\n%3\nThe ADIF file \"%4\" "
                               "is kept; nothing was uploaded to LoTW and no QSO was marked as "
                               "sent.")
                    .arg(signedPath, signedFile.errorString(), why, adifPath));
}

QUrl uploadAddress(const WorkflowContext& context) {
    QUrl address = ServiceSettings::checkedBase(context.services.lotw, QStringLiteral("LoTW"));
    address.setPath(QStringLiteral("/lotwuser/upload"));
    // Percent-encoded, so that "&", "+" or "#" in a password cannot change the query.
    const QByteArray query = "login=" + QUrl::toPercentEncoding(context.config.ELotWUserName) +
                             "&password=" + QUrl::toPercentEncoding(context.config.ELotWPassword);
    address.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return address;
}

// Only a successful HTTP status can carry an acceptance: an error page of the site or of a
// proxy may still show the upload page's heading.
void judgeReply(WorkflowContext& context, int status, const QString& reply,
                const AdifExport& exported, int rowCount) {
    const LotwVerdict verdict = JudgeLotwReply(reply, context.config.ELotWPassword);
    const bool statusOk = status >= 200 && status < 300;
    if (verdict.accepted && statusOk) {
        context.database.MarkUnsentAsSent(context.config.LogFileName, exported.exportedKeys);
        context.ui.setResult(ResultLabel::LotwUpload,
                             QStringLiteral("Uploading was successful ! QSO:") +
                                 QString::number(rowCount));
        return;
    }
    QString reason = verdict.reason;
    if (!statusOk)
        reason = QStringLiteral("LoTW answered with HTTP status %1.").arg(status) +
                 (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason);
    context.ui.showMessage(MessageIcon::Warning,
                           QStringLiteral("LoTW did not accept the upload:\n%1\nNo QSO was "
                                          "marked as sent; they go with the next upload.")
                               .arg(reason));
}

void uploadSignedFile(WorkflowContext& context, const QString& signedPath,
                      const QByteArray& signedBytes, const AdifExport& exported, int rowCount) {
    const QUrl address = uploadAddress(context);
    const QString boundary = MakeBoundary();
    HttpClient client(context.services);
    BuildLotwUploadBody(client.body(), boundary, signedPath, signedBytes);
    client.contentType = QStringLiteral("multipart/form-data; boundary=") + boundary;
    if (!client.perform(QStringLiteral("POST"), address)) {
        context.ui.showMessage(MessageIcon::Error,
                               QStringLiteral("File was rejected with this Error:") +
                                   QString::number(client.lastSocketError()) + QLatin1Char('\n') +
                                   client.lastErrorText());
        return;
    }
    judgeReply(context, client.statusCode(), DecodeText(client.body()), exported, rowCount);
}

// A working file that cannot be deleted is left in place and named, so the user can remove it.
void removeWorkingFiles(WorkflowUi& ui, const QString& signedPath, const QString& adifPath) {
    for (const QString& path : {signedPath, adifPath}) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            ui.showMessage(MessageIcon::Warning,
                           QStringLiteral("Cannot delete the working file \"%1\"; delete it by "
                                          "hand.")
                               .arg(path));
    }
}

} // namespace

void RunLotwUpload(WorkflowContext& context) {
    WorkflowUi& ui = context.ui;
    ui.setProgress(0);
    ui.setResult(ResultLabel::LotwUpload, QString());

    std::unique_ptr<QsoResult> unsent =
        context.database.SelectUnsentQsos(context.config.LogFileName);
    const int rowCount = unsent->rowCount();
    if (rowCount == 0) {
        ui.showMessage(MessageIcon::Information, QStringLiteral("No QSO to send."));
        return;
    }

    const AdifExport exported = ExportUnsentQsos(*unsent, rowCount, context.config,
                                                 [&ui](int percent) { ui.setProgress(percent); });
    // Closed before the slow steps, so the host logger can write to its log meanwhile.
    unsent.reset();
    const QString signedPath = SignedFilePath(exported.path);
    const QByteArray signedBytes =
        signWithTrustedQsl(ui.lotwUploadInputs(), exported.path, signedPath);
    uploadSignedFile(context, signedPath, signedBytes, exported, rowCount);

    if (ui.lotwUploadInputs().clubLogWithLotw)
        RunClubLogStepOfLotw(context, exported.path);
    if (!ui.lotwUploadInputs().keepFiles)
        removeWorkingFiles(ui, signedPath, exported.path);
    RefreshHostLog();
}

} // namespace qslsync
