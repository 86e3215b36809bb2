/*
 * Keeps track of LoTW uploads until LoTW's report shows their QSOs. RecordLotwUpload stores each
 * accepted upload's QSOs in the journal. CheckLotwUploads asks LoTW for its received-QSO report
 * from the first unverified upload on, marks the QSOs found, and shows each upload with what is
 * still missing and whether it is overdue. Any error during the check becomes a report saying why
 * it did not run. SendUploadAgain clears the sent flag of an overdue upload's missing QSOs through
 * a journaled run, so the next upload carries them again.
 */
#include "UploadCheck.h"

#include "HttpClient.h"
#include "JournaledRun.h"
#include "LotwReportMarks.h"
#include "ReceivedQsos.h"
#include "ServiceAddresses.h"
#include "WorkflowContext.h"
#include "adif/ModeGroups.h"
#include "core/Clock.h"
#include "core/Error.h"
#include "core/EventPump.h"
#include "core/TextFiles.h"
#include "hostlog/ChangePlan.h"
#include "hostlog/JournalValues.h"
#include "hostlog/JournaledWrites.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/LogRowValues.h"
#include "hostlog/RefreshHostLog.h"

#include <QMap>
#include <algorithm>
#include <optional>

namespace qslsync {

namespace {

// The log's flag field that marks a QSO as sent to LoTW; SendUploadAgain clears it.
const QString sentField = QStringLiteral("LOTWSent");

// LoTW's clock is not the computer's: the question starts this much before the oldest upload, so
// that a computer clock running fast does not hide QSOs LoTW processed at once.
constexpr qint64 clockMarginSecs = 3600;

// Why the check could not run, in the words of the report.
QString notRun(const QString& reason) {
    // The reason is set before "Nothing", so it is expected to end its own sentence, as the Error
    // messages here do.
    return QStringLiteral("The check that LoTW received the uploads could not run: %1 Nothing was "
                          "verified; the next check asks again.")
        .arg(reason);
}

// Case-insensitive and matches anywhere in a line, so a mark inside a longer line still counts.
bool anyLineContains(const QStringList& lines, const QString& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.contains(text, Qt::CaseInsensitive);
    });
}

// The lines of LoTW's report of received QSOs; throws Error saying why there is none.
QStringList fetchReceived(WorkflowContext& context, const QDateTime& sinceUtc) {
    const LogSettings& log = context.config.log;
    // With the margin, an upload at 12:00 UTC asks LoTW for QSOs received from 11:00 UTC.
    const QUrl address = LotwReceivedAddress(context.services, log.lotwUser, log.lotwPassword,
                                             sinceUtc.addSecs(-clockMarginSecs));
    context.ui.setCaption(QStringLiteral("Checking LoTW uploads"));
    const HttpAnswer answer = HttpClient(context.services).get(address);
    context.ui.setCaption(context.config.logName);
    // No answer at all is reported before any status is looked at.
    if (!answer.arrived)
        throw Error(QStringLiteral("LoTW could not be reached: %1.").arg(answer.failure));
    if (answer.status != 200)
        throw Error(QStringLiteral("LoTW answered with HTTP status %1.").arg(answer.status));
    EventPump handleEvents;
    const QStringList lines = SplitLines(DecodeText(answer.body), &handleEvents);
    // Without the report header a refused login is looked for first, so it gets its own advice;
    // any other page gets the generic message.
    if (!anyLineContains(lines, lotwReportHeader)) {
        if (anyLineContains(lines, lotwLoginRefused))
            throw Error(lotwLoginRefusedAdvice);
        throw Error(QStringLiteral("LoTW's answer is not a report of received QSOs."));
    }
    // A report cut short may still arrive as a whole HTTP answer; only its end mark tells.
    if (!anyLineContains(lines, lotwReportEnd))
        throw Error(QStringLiteral("LoTW's report arrived incomplete: it ends before its end "
                                   "mark %1.")
                        .arg(lotwReportEnd));
    return lines;
}

// Each upload with what is still missing, the QSOs found now marked in it.
QList<CheckedUpload> checkedUploads(const QList<LotwUploadRecord>& uploads,
                                    const QList<qint64>& found, const QDateTime& nowUtc) {
    QList<CheckedUpload> checked;
    for (const LotwUploadRecord& upload : uploads) {
        // Works on a copy of the upload; the found times stored in the journal are written
        // separately by markFound.
        CheckedUpload entry{upload, {}, false};
        for (UploadedQso& qso : entry.upload.qsos) {
            // A QSO found at an earlier check keeps that time; only newly found ones get nowUtc.
            if (!qso.foundUtc.isValid() && found.contains(qso.id))
                qso.foundUtc = nowUtc;
            if (!qso.foundUtc.isValid())
                entry.missing << qso;
        }
        // An upload with nothing missing is never overdue, however old.
        entry.overdue = !entry.missing.isEmpty() && IsOverdue(upload, nowUtc);
        checked << entry;
    }
    return checked;
}

// The check itself: none when no upload waits for it and it was not asked for. Throws Error
// saying why it could not run.
std::optional<UploadCheckReport> runCheck(WorkflowContext& context, UploadCheckStart start) {
    const LogSettings& log = context.config.log;
    // Thrown here and turned into a not-run report by CheckLotwUploads, like every other Error of
    // the check.
    if (log.lotwUser.isEmpty())
        throw Error(QStringLiteral("The log has no LoTW login in Morvex_Log."));
    LotwUploadRecords records(context.journal);
    QList<LotwUploadRecord> uploads;
    try {
        uploads = records.unverified(log.lotwUser);
    } catch (const Error& error) {
        throw Error(QStringLiteral("The record of the LoTW uploads cannot be read. %1 Uploads go "
                                   "on as before.")
                        .arg(error.message()));
    }
    // With nothing waiting, a check after a download shows nothing; any other start shows an empty
    // report.
    if (uploads.isEmpty()) {
        if (start == UploadCheckStart::AfterDownload)
            return std::nullopt;
        return UploadCheckReport{};
    }
    // The question starts at the first returned upload's time, less the clock margin.
    const QDateTime sinceUtc = uploads.first().uploadedUtc;
    const QStringList lines = fetchReceived(context, sinceUtc);
    const QList<qint64> found = FoundQsos(uploads, ReadReceivedQsos(lines), ModeGroups::load());
    const QDateTime nowUtc = Clock::current().nowUtc();
    // Found QSOs are recorded before the report is built, so a failure here leaves no report
    // claiming them found.
    try {
        records.markFound(found, nowUtc);
    } catch (const Error& error) {
        throw Error(QStringLiteral("The QSOs found cannot be recorded. %1").arg(error.message()));
    }
    UploadCheckReport report;
    report.uploads = checkedUploads(uploads, found, nowUtc);
    return report;
}

} // namespace

bool IsOverdue(const LotwUploadRecord& upload, const QDateTime& nowUtc) {
    // At or past the limit counts: uploaded at 10:00 and checked exactly overdueHours hours later
    // is overdue.
    return upload.uploadedUtc.secsTo(nowUtc) >= qint64(UploadCheckReport::overdueHours) * 3600;
}

void RecordLotwUpload(WorkflowContext& context, qint64 runId, const QDateTime& sentUtc,
                      const QVariantList& keys, const QList<QsoIdentity>& qsos) {
    const LogSettings& log = context.config.log;
    LotwUploadRecord upload{0, runId, sentUtc, log.logSet, log.lotwUser, {}};
    // Keys and QSOs are paired by index, so qsos must hold at least as many entries as keys.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QsoIdentity& qso = qsos.at(i);
        // The submode goes in when there is one: mode MFSK with submode FT4 is recorded as FT4;
        // the date is written as yyyyMMdd.
        upload.qsos << UploadedQso{0,
                                   log.qsoTable,
                                   keys.at(i),
                                   qso.call,
                                   qso.band,
                                   qso.submode.isEmpty() ? qso.mode : qso.submode,
                                   qso.date.toString(QStringLiteral("yyyyMMdd")),
                                   qso.minute,
                                   {}};
    }
    // The upload has already gone out, so a failure to record it only warns and does not throw.
    try {
        LotwUploadRecords(context.journal).record(upload);
    } catch (const Error& error) {
        context.ui.showMessage(
            MessageIcon::Warning,
            QStringLiteral("LoTW accepted the upload and its QSOs are marked as sent, but the "
                           "upload could not be recorded, so the program cannot check that LoTW "
                           "received it. %1")
                .arg(error.message()));
    }
}

UploadCheckReport CheckLotwUploads(WorkflowContext& context, UploadCheckStart start) {
    std::optional<UploadCheckReport> report;
    try {
        // Any Error of the check becomes a report with the reason and no uploads, still shown to
        // the user.
        report = runCheck(context, start);
    } catch (const Error& error) {
        report = UploadCheckReport{notRun(error.message()), {}};
    }
    // Empty only when the check after a download found nothing waiting; nothing is shown then.
    if (!report)
        return {};
    context.ui.showUploadCheck(*report);
    return *report;
}

void SendUploadAgain(WorkflowContext& context, const LotwUploadRecord& upload) {
    // Reads the journal anew instead of trusting the given record, which may be out of date by
    // now.
    const QList<LotwUploadRecord> now =
        LotwUploadRecords(context.journal).unverified(upload.account);
    const auto current = std::find_if(now.begin(), now.end(), [&](const LotwUploadRecord& record) {
        return record.id == upload.id;
    });
    if (current == now.end()) {
        context.ui.showMessage(MessageIcon::Information,
                               QStringLiteral("LoTW has all QSOs of this upload by now; nothing "
                                              "is sent again."));
        return;
    }
    if (!IsOverdue(*current, Clock::current().nowUtc())) {
        context.ui.showMessage(MessageIcon::Information,
                               QStringLiteral("This upload is not overdue yet: LoTW may still be "
                                              "processing it. Nothing is sent again."));
        return;
    }
    // The QSOs still missing, table by table, as the log holds them now.
    QMap<QString, QVariantList> keysByTable;
    // Only QSOs not yet found are cleared, grouped by table; QMap visits the tables in key order.
    for (const UploadedQso& qso : current->qsos) {
        if (!qso.foundUtc.isValid())
            keysByTable[qso.table] << qso.key;
    }
    JournaledRun run(context, QStringLiteral("Send again"));
    QList<JournalChange> changes;
    int gone = 0;
    for (auto table = keysByTable.cbegin(); table != keysByTable.cend(); ++table) {
        // Reads the fields that describe a QSO plus the sent flag for just these keys, one query
        // per table.
        const LogRowValues rows =
            LogRowValues::read(context.database, table.key(),
                               QsoDescriptionFields() + QStringList{sentField}, table.value());
        for (const QVariant& key : table.value()) {
            const QVariant sent = rows.value(key, sentField);
            // A missing row or a null flag counts as gone and is not changed.
            if (!rows.hasRow(key) || sent.isNull()) {
                ++gone;
                continue;
            }
            // One not marked as sent goes with the next upload anyway.
            if (!SameLogValue(sent, true))
                continue;
            // Filled by DescribeQso from the row as read now, so the journal shows the QSO as the
            // log currently holds it.
            RowChange row{ChangeKind::RowField, table.key(), key, {}, {}, {}, {}, {}};
            DescribeQso([&](const QString& field) { return rows.value(key, field); }, row);
            // Not sent, in the type the log holds the flag in.
            const QVariant notSent =
                sent.typeId() == QMetaType::Bool ? QVariant(false) : QVariant(0);
            // Pending, from the current flag to not sent; PlanChanges decides what is actually
            // written.
            changes << JournalChange{0,
                                     0,
                                     ChangeKind::RowField,
                                     row.table,
                                     row.key,
                                     row.callsign,
                                     row.qsoDate,
                                     row.band,
                                     row.mode,
                                     sentField,
                                     sent,
                                     notSent,
                                     ChangeState::Pending};
        }
    }
    // PlanChanges splits the changes into those to write, those changed since they were read, and
    // those that cannot be written.
    const ChangePlan plan = PlanChanges(changes, context.database);
    run.writeChanges(plan.toWrite);
    // Counts only the changes written, not every missing QSO.
    const qsizetype cleared = plan.toWrite.size();
    QString detail = QStringLiteral("Marked %1 of the upload of %2 as not sent: the next upload "
                                    "includes them.")
                         .arg(QsoCount(cleared), UploadTime(current->uploadedUtc));
    // The run's result holds only the count; the note about QSOs left alone is added afterwards,
    // for the message alone.
    run.finish(detail);
    // Gone rows plus changes PlanChanges held back; for example 2 gone and 1 changed since gives
    // 3.
    const qsizetype left = gone + plan.changedSince.size() + plan.cannotWrite.size();
    if (left > 0)
        detail += QStringLiteral("\n%1 of its missing QSOs are no longer in the log or were "
                                 "changed meanwhile; they are left as they are.")
                      .arg(left);
    context.ui.showMessage(MessageIcon::Information, detail);
    // The host logger is refreshed after the message, so it shows the cleared flags.
    RefreshHostLog();
}

} // namespace qslsync
