/*
 * Turns an UploadCheckReport into the text the window shows: one verdict line per checked upload,
 * its missing QSOs indented below it, and an overdue note where it applies. Times go through the C
 * locale in UTC, so month names and clock times do not depend on the user's locale or time zone.
 */
#include "UploadCheckReport.h"

#include "ReceivedQsos.h"

#include <QLocale>

namespace qslsync {

namespace {

QString uploadTime(const QDateTime& utc, const QString& format) {
    return QLocale::c().toString(utc.toUTC(), format);
}

} // namespace

QString UploadTime(const QDateTime& utc) {
    return uploadTime(utc, QStringLiteral("d MMM yyyy HH:mm"));
}

QString QsoCount(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" QSO") : QStringLiteral(" QSOs"));
}

QString UploadVerdict(const CheckedUpload& checked) {
    const LotwUploadRecord& upload = checked.upload;
    const qsizetype total = upload.qsos.size();
    // When nothing is missing, the verdict gives the full time; otherwise it gives only the day.
    // For example, 1 missing of 12 reads "1 of 12 QSOs … is not in LoTW yet".
    if (checked.missing.isEmpty())
        return QStringLiteral("LoTW has all %1 of the upload of %2")
            .arg(QsoCount(total), UploadTime(upload.uploadedUtc));
    return QStringLiteral("%1 of %2 of the upload of %3 %4 not in LoTW yet")
        .arg(QString::number(checked.missing.size()), QsoCount(total),
             uploadTime(upload.uploadedUtc, QStringLiteral("d MMM yyyy")),
             checked.missing.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
}

QString UploadedQsoText(const UploadedQso& qso) {
    return QsoText(IdentityOf(qso));
}

QStringList UploadCheckReport::lines() const {
    // A failed check has no uploads to report, so its reason is the only line.
    if (!ran())
        return {failure};
    // An empty list from a check that ran still gets a line, so the report is never blank.
    if (uploads.isEmpty())
        return {QStringLiteral("Every LoTW upload recorded for this account is in LoTW: nothing to "
                               "check.")};
    QStringList lines;
    for (const CheckedUpload& checked : uploads) {
        lines << UploadVerdict(checked);
        for (const UploadedQso& qso : checked.missing)
            lines << QStringLiteral("  ") + UploadedQsoText(qso);
        // The note appears once per overdue upload, after that upload's missing QSOs.
        if (checked.overdue)
            lines << QStringLiteral("  Overdue: LoTW should have processed this upload within %1 "
                                    "hours. \"Send again\" marks these QSOs as not sent, so that "
                                    "the next upload includes them.")
                         .arg(overdueHours);
    }
    return lines;
}

} // namespace qslsync
