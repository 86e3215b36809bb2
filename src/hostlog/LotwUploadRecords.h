#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace qslsync {

class Journal;

// A QSO of an upload, as it was exported.
struct UploadedQso {
    qint64 id = 0; // given when recorded
    QString table;
    QVariant key; // the QSO's primary key in that table
    QString callsign;
    QString band;
    QString mode;
    QString qsoDate; // as exported: QSO_DATE
    QString qsoTime; // as exported: TIME_ON
    // When LoTW was found to hold it; invalid while it is not verified.
    QDateTime foundUtc;
};

// A LoTW upload whose QSOs were marked as sent by the run runId.
struct LotwUploadRecord {
    qint64 id = 0; // given when recorded
    qint64 runId = 0;
    QDateTime uploadedUtc;
    QString logSet;
    QString account; // the LoTW login
    QList<UploadedQso> qsos;

    bool verified() const;
};

// The LoTW uploads kept in the journal, so that the program can check that LoTW received every
// QSO it marked as sent. An upload with a QSO not yet found stays unverified and is never
// trimmed.
class LotwUploadRecords {
public:
    explicit LotwUploadRecords(Journal& journal);

    // Records the upload and its QSOs in one transaction; fills in the ids.
    void record(LotwUploadRecord& upload);
    // The account's uploads with a QSO not yet found, oldest first, each with all its QSOs.
    // The account is compared without regard to case, as LoTW compares logins.
    QList<LotwUploadRecord> unverified(const QString& account);
    // Records that LoTW holds these QSOs of uploads.
    void markFound(const QList<qint64>& qsoIds, const QDateTime& foundUtc);

private:
    Journal& journal_;
};

} // namespace qslsync
