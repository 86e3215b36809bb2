#include "LotwUpload.h"

#include "ClubLogUpload.h"
#include "HttpClient.h"
#include "LotwReply.h"
#include "Multipart.h"
#include "PreviewableRun.h"
#include "ServiceAddresses.h"
#include "TrustedQsl.h"
#include "TrustedQslSignedFile.h"
#include "UploadCheck.h"
#include "WorkflowContext.h"
#include "adif/AdifExport.h"
#include "core/Clock.h"
#include "core/Error.h"
#include "core/TextFiles.h"
#include "hostlog/JournaledWrites.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/RefreshHostLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace qslsync {

namespace {

constexpr int leftOutListed = 30;

QString keptNote(const QString& adifPath) {
    return QStringLiteral("The ADIF file \"%1\" is kept; nothing was uploaded to LoTW and no QSO "
                          "was marked as sent.")
        .arg(adifPath);
}

// TrustedQSL only signs for a station location it knows; the location is checked before
// anything is exported. False, after saying so and naming the locations there are, when it is
// none of them.
bool isStationLocation(WorkflowUi& ui, const QString& location) {
    const QString file = StationDataFile();
    const QStringList locations = ReadStationLocations(file);
    if (locations.contains(location, Qt::CaseInsensitive))
        return true;
    QStringList quoted;
    for (const QString& name : locations)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    ui.showMessage(
        MessageIcon::Warning,
        locations.isEmpty()
            ? QStringLiteral("TrustedQSL has no station location \"%1\": its station file \"%2\" "
                             "holds none. Set up a station location in TrustedQSL, choose it on "
                             "the LoTW Upload tab and upload again. Nothing was exported.")
                  .arg(location, QDir::toNativeSeparators(file))
            : QStringLiteral("The station location \"%1\" is not one of TrustedQSL's station "
                             "locations: %2. Choose one of them on the LoTW Upload tab and upload "
                             "again. Nothing was exported.")
                  .arg(location, quoted.join(QStringLiteral(", "))));
    return false;
}

struct Signing {
    QByteArray signedBytes;
    // TrustedQSL's own words, the last lines of what it printed.
    QString words;
};

QString saidBy(const QString& words) {
    return words.isEmpty() ? QString() : QStringLiteral("\nTrustedQSL said:\n") + words;
}

// Has TrustedQSL sign the ADIF file and gives the signed file's content. Only exit statuses 0
// and 9 (some QSOs left out) leave a signed file to upload; otherwise the run cannot go on: the
// message says why, in TrustedQSL's own words too, and that the ADIF file is kept with every QSO
// still unsent.
Signing signWithTrustedQsl(const LotwUploadInputs& inputs, const QString& adifPath,
                           const QString& signedPath) {
    const TrustedQslRun run = SignWithTrustedQsl(inputs.trustedQslPath, inputs.location, adifPath);
    if (!run.started)
        throw Error(QStringLiteral("TrustedQSL could not be started from \"%1\". Check the "
                                   "TrustedQSL path on the LoTW Upload tab. No signed file \"%2\" "
                                   "was written.\n%3")
                        .arg(inputs.trustedQslPath, signedPath, keptNote(adifPath)));
    const QString ended = QStringLiteral("TrustedQSL ended with exit status %1: %2.")
                              .arg(run.exitCode)
                              .arg(TrustedQslExitMeaning(run.exitCode));
    if (!run.wroteSignedFile())
        throw Error(QStringLiteral("TrustedQSL did not sign the QSOs for upload. %1%2\nThe signed "
                                   "file \"%3\" is not uploaded. %4")
                        .arg(ended, saidBy(run.words), signedPath, keptNote(adifPath)));
    QFile signedFile(signedPath);
    if (signedFile.open(QIODevice::ReadOnly)) {
        QByteArray bytes = signedFile.readAll();
        if (signedFile.error() == QFileDevice::NoError)
            return {bytes, run.words};
    }
    throw Error(QStringLiteral("Cannot open the signed file \"%1\": %2\n%3%4\n%5")
                    .arg(signedPath, signedFile.errorString(), ended, saidBy(run.words),
                         keptNote(adifPath)));
}

// What the signed file holds of the export: the keys of the QSOs it signed, and the QSOs it
// left out as the user reads them.
struct SignedPart {
    QVariantList keys;
    QList<QsoIdentity> qsos; // as exported, key by key
    QStringList leftOut;
};

SignedPart signedPart(const AdifExport& exported, const QString& signedPath,
                      const Signing& signing) {
    QFile adif(exported.path);
    const QList<QsoIdentity> inFile =
        adif.open(QIODevice::ReadOnly) ? ReadExportedQsos(adif.readAll()) : QList<QsoIdentity>();
    if (inFile.size() != exported.exportedKeys.size())
        throw Error(QStringLiteral("The ADIF file \"%1\" no longer holds the %2 QSOs exported "
                                   "into it, so the signed QSOs cannot be told apart. Nothing was "
                                   "uploaded to LoTW and no QSO was marked as sent.")
                        .arg(exported.path)
                        .arg(exported.exportedKeys.size()));
    QList<bool> isSigned;
    try {
        isSigned = SignedAmong(inFile, ReadSignedQsos(signing.signedBytes));
    } catch (const Error& error) {
        throw Error(QStringLiteral("Cannot read the signed file \"%1\": %2\n%3")
                        .arg(signedPath, error.message(), keptNote(exported.path)));
    }
    SignedPart part;
    for (qsizetype i = 0; i < inFile.size(); ++i) {
        if (isSigned[i]) {
            part.keys.append(exported.exportedKeys[i]);
            part.qsos.append(inFile[i]);
        } else
            part.leftOut.append(QsoText(inFile[i]));
    }
    if (part.keys.isEmpty())
        throw Error(QStringLiteral("The signed file \"%1\" holds none of the %2 exported QSOs.%3"
                                   "\n%4")
                        .arg(signedPath)
                        .arg(inFile.size())
                        .arg(saidBy(signing.words), keptNote(exported.path)));
    return part;
}

// Lists the QSOs TrustedQSL left out, with its own words; they stay unsent.
void reportLeftOut(WorkflowUi& ui, const SignedPart& part, const QString& words) {
    const qsizetype exported = part.keys.size() + part.leftOut.size();
    QStringList listed = part.leftOut.mid(0, leftOutListed);
    if (part.leftOut.size() > leftOutListed)
        listed << QStringLiteral("… and %1 more").arg(part.leftOut.size() - leftOutListed);
    ui.showMessage(MessageIcon::Warning,
                   QStringLiteral("TrustedQSL left out %1 of the %2 exported QSOs: they were "
                                  "uploaded before, or lie outside the dates of the callsign "
                                  "certificate. They are not uploaded and stay unsent:\n%3%4")
                       .arg(part.leftOut.size())
                       .arg(exported)
                       .arg(listed.join(QLatin1Char('\n')), saidBy(words)));
}

// Only a successful HTTP status can carry an acceptance: an error page of the site or of a
// proxy may still show the upload page's heading. An accepted upload is recorded, for the check
// that LoTW received it. The outcome in words.
QString judgeReply(WorkflowContext& context, int status, const QString& reply,
                   const SignedPart& part, qint64 runId, const QDateTime& sentUtc) {
    const QVariantList& signedKeys = part.keys;
    const LotwVerdict verdict = JudgeLotwReply(reply, context.config.log.lotwPassword);
    const bool statusOk = status >= 200 && status < 300;
    if (verdict.accepted && statusOk) {
        try {
            context.database.markAsSent(context.config.log.qsoTable, signedKeys);
        } catch (const Error& error) {
            throw Error(QStringLiteral("LoTW accepted the upload of %1 QSOs, but they could not "
                                       "be marked as sent in the log. %2")
                            .arg(signedKeys.size())
                            .arg(error.message()));
        }
        RecordLotwUpload(context, runId, sentUtc, signedKeys, part.qsos);
        const QString result =
            QStringLiteral("Uploading was successful ! QSO:") + QString::number(signedKeys.size());
        context.ui.setResult(ResultLabel::LotwUpload, result);
        return result;
    }
    QString reason = verdict.reason;
    if (!statusOk)
        reason = QStringLiteral("LoTW answered with HTTP status %1.").arg(status) +
                 (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason);
    context.ui.showMessage(MessageIcon::Warning,
                           QStringLiteral("LoTW did not accept the upload:\n%1\nNo QSO was "
                                          "marked as sent; they go with the next upload.")
                               .arg(reason));
    return QStringLiteral("LoTW did not accept the upload.");
}

// The outcome in words.
QString uploadSignedFile(WorkflowContext& context, qint64 runId, const QString& signedPath,
                         const QByteArray& signedBytes, const SignedPart& part) {
    const QUrl address = LotwUploadAddress(context.services, context.config.log.lotwUser,
                                           context.config.log.lotwPassword);
    const QString boundary = MakeBoundary();
    // Taken before sending: LoTW may process the file before its answer is here.
    const QDateTime sentUtc = Clock::current().nowUtc();
    const HttpAnswer answer = HttpClient(context.services)
                                  .post(address, LotwUploadBody(boundary, signedPath, signedBytes),
                                        MultipartContentType(boundary));
    if (!answer.arrived) {
        // Compatibility: the failure is named by its network error number first.
        context.ui.showMessage(MessageIcon::Error,
                               QStringLiteral("File was rejected with this Error:") +
                                   QString::number(answer.networkError) + QLatin1Char('\n') +
                                   answer.failure);
        return QStringLiteral("The upload did not reach LoTW.");
    }
    return judgeReply(context, answer.status, DecodeText(answer.body), part, runId, sentUtc);
}

// What the upload would change: every exported QSO marked as sent.
QList<JournalChange> exportedChanges(WorkflowContext& context, const AdifExport& exported) {
    QList<JournalChange> changes;
    for (const RowChange& change :
         context.database.markAsSentChanges(context.config.log.qsoTable, exported.exportedKeys))
        changes << JournalChangesOf(change);
    return changes;
}

// A working file that cannot be deleted is left in place and named, so the user can remove it.
void removeWorkingFiles(WorkflowUi& ui, const QString& signedPath, const QString& adifPath) {
    for (const QString& path : {signedPath, adifPath}) {
        if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path))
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
    if (!isStationLocation(ui, ui.lotwUploadInputs().location))
        return;

    std::unique_ptr<QsoResult> unsent = context.database.unsentQsos(context.config.log.qsoTable);
    const int rowCount = unsent->rowCount();
    if (rowCount == 0) {
        ui.showMessage(MessageIcon::Information, QStringLiteral("No QSO to send."));
        return;
    }

    const AdifExport exported = ExportUnsentQsos(*unsent, rowCount, context.config,
                                                 [&ui](int percent) { ui.setProgress(percent); });
    // Closed before the slow steps, so the host logger can write to its log meanwhile.
    unsent.reset();
    // The preview lists the QSOs exported; "Apply" goes on with signing and upload. Without one
    // the run begins once the file is signed, before the upload that leads to the first change.
    std::optional<PreviewableRun> run;
    if (ui.lotwUploadInputs().preview) {
        run.emplace(context, QStringLiteral("LoTW Upload"), true);
        if (!run->confirm({}, exportedChanges(context, exported))) {
            if (!ui.lotwUploadInputs().keepFiles)
                removeWorkingFiles(ui, {}, exported.path);
            ui.setResult(ResultLabel::LotwUpload, PreviewClosedText());
            return;
        }
    }
    const QString signedPath = SignedFilePath(exported.path);
    const Signing signing = signWithTrustedQsl(ui.lotwUploadInputs(), exported.path, signedPath);
    const SignedPart part = signedPart(exported, signedPath, signing);
    if (!part.leftOut.isEmpty())
        reportLeftOut(ui, part, signing.words);
    if (!run)
        run.emplace(context, QStringLiteral("LoTW Upload"), false);
    const QString result =
        uploadSignedFile(context, run->run().id(), signedPath, signing.signedBytes, part);
    run->finish(result);

    if (ui.lotwUploadInputs().clubLogWithLotw)
        RunClubLogStepOfLotw(context, exported.path);
    if (!ui.lotwUploadInputs().keepFiles)
        removeWorkingFiles(ui, signedPath, exported.path);
    RefreshHostLog();
}

} // namespace qslsync
