#pragma once

#include "Journal.h"
#include "core/Error.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QSqlRecord;

namespace qslsync {

class LogDatabase;

// One field of a QSO as a write changes it.
struct FieldChange {
    QString field;
    QVariant oldValue;
    QVariant newValue;
};

// A write of some fields of one QSO, found by its table's primary key (the first column).
struct RowChange {
    ChangeKind kind = ChangeKind::RowField;
    QString table;
    QVariant key;
    // The QSO as the History shows it: its call, date, band and mode.
    QString callsign;
    QString qsoDate;
    QString band;
    QString mode;
    QList<FieldChange> fields;
};

// The fields DescribeQso reads.
const QStringList& QsoDescriptionFields();
// Fills in the QSO's call, date, band and mode from the fields of its row, as the log holds them.
void DescribeQso(const std::function<QVariant(const QString& field)>& valueOf, RowChange& change);
// The journal's changes of a write: one for each field.
QList<JournalChange> JournalChangesOf(const RowChange& change);

// The changes of one run on their way to the host logger's data, each written in the journal
// ahead of the log.
//
// Writing: a row write is made at once inside a log transaction that stays open for a short
// while, and its changes are held in a batch. flush() commits the batch to the journal as
// pending, then commits the log's transaction, then commits the batch's fate to the journal:
// applied, or not applied when the log refused a write or its commit. So the journal always holds
// at least what the log holds, and a crash loses nothing the journal does not know. A batch is
// flushed at the first write after it is batchMs old; the owner flushes it at the latest then too,
// and before every wait (see core/WaitPoint.h).
//
// Preview: nothing is written. The changes are collected instead, and a row read from the log
// afterwards shows them, so that a row matched twice is changed once, as in a real run.
class JournaledWrites {
public:
    static constexpr int batchMs = 200;

    // Writes for the run runId of the journal, which is under way.
    JournaledWrites(Journal& journal, qint64 runId, LogDatabase& log);
    // A preview: collects, writes nothing.
    explicit JournaledWrites(LogDatabase& log);
    // A batch left unflushed (an error is ending the run) is rolled back in the log and, where
    // the journal holds it already, marked as not applied.
    ~JournaledWrites();
    JournaledWrites(const JournaledWrites&) = delete;
    JournaledWrites& operator=(const JournaledWrites&) = delete;

    bool isPreview() const { return journal_ == nullptr; }

    // Writes one QSO's fields: its changes join the batch, then post() makes them in the log.
    // When post() throws, the changes are recorded as not applied and the error goes on. In a
    // preview post() is not called.
    void writeRow(const RowChange& change, const std::function<void()>& post);
    // Sets a value of the host logger's registry (a since date): the batch is flushed first,
    // the change is committed to the journal, then the value is written. A missing value reads
    // as NULL.
    void writeRegistryValue(const QString& keyPath, const QString& name, const QString& text);
    // Writes changes as the journal keeps them (an undo, an applied preview): each field of the
    // log to its new value as it stands, each since date into the registry.
    void writeChanges(const QList<JournalChange>& changes);

    // Commits the batch now; throws Error when the journal or the log cannot take it.
    void flush();
    // A batch has waited batchMs or longer.
    bool flushDue() const;
    // Flushes a batch that is due, from a timer: an error is kept and thrown by the next write
    // or flush.
    void flushWhenDue() noexcept;

    // The changes collected by a preview, in order.
    const QList<JournalChange>& collected() const { return collected_; }
    // Puts the changes collected for that row into the values of a row read from the log, whose
    // columns are fields (a preview only).
    void showCollected(const QString& table, const QSqlRecord& fields, QVariantList& row) const;

private:
    void openLogTransaction();
    void rollBackBatch();
    void rethrowLaterFailure();

    Journal* journal_ = nullptr;
    qint64 runId_ = 0;
    LogDatabase& log_;
    // The writes made in the open log transaction and not yet in the journal.
    QList<JournalChange> batch_;
    QList<bool> refused_; // by batch entry: the log refused the write
    bool logTransactionOpen_ = false;
    QElapsedTimer batchAge_;
    std::optional<Error> laterFailure_;
    // Fates known and not yet in the journal.
    SettledChanges unsettled_;
    // A preview's changes, and by table and key the fields they set.
    QList<JournalChange> collected_;
    QHash<QString, QHash<QString, QVariant>> collectedByRow_;
};

} // namespace qslsync
