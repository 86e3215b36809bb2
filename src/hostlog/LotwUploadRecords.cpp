/*
 * Keeps LoTW uploads and their QSOs in the journal's uploads and upload_qsos tables. A NULL
 * found_utc marks a QSO as not yet found: record stores it for invalid times, unverified selects
 * uploads that still have one, and markFound fills only such rows. Each method opens the journal
 * before it touches the database.
 */
#include "LotwUploadRecords.h"

#include "Journal.h"
#include "JournalValues.h"
#include "SqlQsoResult.h"

#include <QSqlError>
#include <algorithm>
#include <utility>

namespace qslsync {

// True for an upload with no QSOs, since all_of over an empty list holds; otherwise every QSO
// needs a valid found time.
bool LotwUploadRecord::verified() const {
    return std::all_of(qsos.begin(), qsos.end(),
                       [](const UploadedQso& qso) { return qso.foundUtc.isValid(); });
}

LotwUploadRecords::LotwUploadRecords(Journal& journal) : journal_(journal) {}

void LotwUploadRecords::record(LotwUploadRecord& upload) {
    journal_.open();
    JournalDatabase& database = journal_.database();
    JournalTransaction transaction(database);
    // The upload row goes in first because every QSO row needs its id as upload_id.
    const qint64 uploadId =
        database
            .run(QStringLiteral("INSERT INTO uploads (run_id, uploaded_utc, log_set, account) "
                                "VALUES (?, ?, ?, ?)"),
                 {upload.runId, JournalTimeText(upload.uploadedUtc), SqlValues::text(upload.logSet),
                  SqlValues::text(upload.account)})
            .lastInsertId()
            .toLongLong();
    QSqlQuery insert = database.prepare(QStringLiteral(
        "INSERT INTO upload_qsos (upload_id, log_table, qso_key, qso_key_type, callsign, band, "
        "mode, qso_date, qso_time, found_utc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QList<qint64> ids;
    for (const UploadedQso& qso : std::as_const(upload.qsos)) {
        QVariantList values{uploadId, SqlValues::text(qso.table)};
        // The statement has ten placeholders, two before the key and six after, so
        // AppendJournalValue must add exactly two values here, for qso_key and qso_key_type.
        AppendJournalValue(values, qso.key);
        for (const QString& text : {qso.callsign, qso.band, qso.mode, qso.qsoDate, qso.qsoTime})
            values << SqlValues::text(text);
        // An invalid found time is stored as NULL, which is what unverified and markFound look
        // for.
        values << (qso.foundUtc.isValid() ? QVariant(JournalTimeText(qso.foundUtc)) : QVariant());
        database.exec(insert, values);
        ids << insert.lastInsertId().toLongLong();
    }
    insert.finish();
    transaction.commit();
    // Ids are set only after the commit, so a statement that throws earlier leaves upload
    // unchanged; ids has one entry per QSO in loop order, so ids[i] belongs to qsos[i].
    upload.id = uploadId;
    for (qsizetype i = 0; i < upload.qsos.size(); ++i)
        upload.qsos[i].id = ids.at(i);
}

QList<LotwUploadRecord> LotwUploadRecords::unverified(const QString& account) {
    journal_.open();
    const JournalDatabase& database = journal_.database();
    // One statement: the uploads in question and all their QSOs, in order.
    QSqlQuery query = database.run(
        QStringLiteral(
            "SELECT u.id, u.run_id, u.uploaded_utc, u.log_set, u.account, q.id, q.log_table, "
            "q.qso_key, q.qso_key_type, q.callsign, q.band, q.mode, q.qso_date, q.qso_time, "
            "q.found_utc FROM uploads u JOIN upload_qsos q ON q.upload_id = u.id "
            "WHERE u.account = ? AND EXISTS (SELECT 1 FROM upload_qsos o "
            "WHERE o.upload_id = u.id AND o.found_utc IS NULL) "
            "ORDER BY u.uploaded_utc, u.id, q.id"),
        {SqlValues::text(account)});
    QList<LotwUploadRecord> uploads;
    while (query.next()) {
        const qint64 uploadId = query.value(0).toLongLong();
        // Rows are sorted by upload and then by QSO, so a new upload starts exactly when the id
        // changes, and each later row of that upload adds a QSO to the last entry.
        if (uploads.isEmpty() || uploads.last().id != uploadId) {
            LotwUploadRecord upload;
            upload.id = uploadId;
            upload.runId = query.value(1).toLongLong();
            upload.uploadedUtc = JournalTime(query.value(2));
            upload.logSet = query.value(3).toString();
            upload.account = query.value(4).toString();
            uploads << upload;
        }
        UploadedQso qso;
        qso.id = query.value(5).toLongLong();
        qso.table = query.value(6).toString();
        qso.key = ReadJournalValue(query, 7);
        qso.callsign = query.value(9).toString();
        qso.band = query.value(10).toString();
        qso.mode = query.value(11).toString();
        qso.qsoDate = query.value(12).toString();
        qso.qsoTime = query.value(13).toString();
        qso.foundUtc = JournalTime(query.value(14));
        uploads.last().qsos << qso;
    }
    // next() also returns false on a read error, so the error is checked once the loop ends.
    if (query.lastError().isValid())
        throw database.failure(query.lastError());
    return uploads;
}

void LotwUploadRecords::markFound(const QList<qint64>& qsoIds, const QDateTime& foundUtc) {
    // An empty list returns before the journal is even opened.
    if (qsoIds.isEmpty())
        return;
    journal_.open();
    JournalDatabase& database = journal_.database();
    JournalTransaction transaction(database);
    // The first time found stays.
    QSqlQuery update = database.prepare(
        QStringLiteral("UPDATE upload_qsos SET found_utc = ? WHERE id = ? AND found_utc IS NULL"));
    // An id that is already found or not in the table matches no row and changes nothing.
    for (const qint64 id : qsoIds)
        database.exec(update, {JournalTimeText(foundUtc), id});
    update.finish();
    transaction.commit();
}

} // namespace qslsync
