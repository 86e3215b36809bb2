#pragma once

#include "hostlog/LotwUploadRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qslsync {

// An upload as the check found it.
struct CheckedUpload {
    // The upload as recorded, the QSOs found by this check included.
    LotwUploadRecord upload;
    // Its QSOs LoTW does not hold yet, in upload order.
    QList<UploadedQso> missing;
    // Still missing QSOs overdueHours after the upload: "Send again" is offered.
    bool overdue = false;
};

// What a check of the LoTW uploads found: each upload that was unverified before it, oldest
// first, or why the check could not run.
struct UploadCheckReport {
    // LoTW takes hours, now and then days, to process an upload; past this it is overdue.
    static constexpr int overdueHours = 72;

    // Why the check could not run; empty when it ran. Nothing is verified when it is set.
    QString failure;
    QList<CheckedUpload> uploads;

    bool ran() const { return failure.isEmpty(); }
    // What the check says, line by line: each upload's verdict, its missing QSOs below it.
    QStringList lines() const;
};

// "LoTW has all 12 QSOs of the upload of 13 Dec 2026 10:02", or "3 of 12 QSOs of the upload of
// 10 Dec 2026 are not in LoTW yet", the upload's time in UTC.
QString UploadVerdict(const CheckedUpload& checked);
// "13 Dec 2026 10:02", in UTC.
QString UploadTime(const QDateTime& utc);
// "1 QSO", "12 QSOs".
QString QsoCount(qsizetype count);
// "K1ABC 2026-12-10 14:05 20M FT8": call, date, time, band, mode.
QString UploadedQsoText(const UploadedQso& qso);

} // namespace qslsync
