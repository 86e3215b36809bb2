/*
 * Writes a run's changes to the host logger's log and registry, recording each change in the
 * journal before the log can keep it. Row changes collect in a batch inside one open log
 * transaction. A flush records the batch in the journal, commits the log and then settles each
 * change as applied or not applied, so the log never holds a change the journal lacks. Registry
 * values flush first and are then recorded, written and settled one at a time. When isPreview
 * holds, nothing is written: changes are only collected, and showCollected lays them over rows
 * read from the log.
 */
#include "JournaledWrites.h"

#include "HostSettings.h"
#include "LogDatabase.h"
#include "SqlQsoResult.h"
#include "core/Error.h"

#include <QSqlError>
#include <QSqlRecord>
#include <utility>

namespace qslsync {

namespace {

// Lowercased table and key text, NUL-separated, so rows of "Log" and "log" with one key share an
// entry.
QString rowKey(const QString& table, const QVariant& key) {
    return table.toLower() + QChar(0) + key.toString();
}

// A date or date-time gives its ISO date; any other value gives its first ten characters, which is
// the date part of the text form the log keeps.
QString dateText(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(Qt::ISODate);
    // The stand-in keeps "yyyy-MM-dd", sometimes with a time after it.
    return value.toString().left(10);
}

} // namespace

const QStringList& QsoDescriptionFields() {
    static const QStringList fields{QStringLiteral("Callsign"), QStringLiteral("QSODate"),
                                    QStringLiteral("QSOBand"), QStringLiteral("DigiBand"),
                                    QStringLiteral("QSOMode")};
    return fields;
}

void DescribeQso(const std::function<QVariant(const QString& field)>& valueOf, RowChange& change) {
    change.callsign = valueOf(QStringLiteral("Callsign")).toString();
    change.qsoDate = dateText(valueOf(QStringLiteral("QSODate")));
    change.band = valueOf(QStringLiteral("QSOBand")).toString().trimmed();
    // With no band text, DigiBand is shown as a number with " MHz", e.g. 14.074 gives "14.074
    // MHz".
    if (change.band.isEmpty()) {
        const QVariant digiBand = valueOf(QStringLiteral("DigiBand"));
        if (!digiBand.isNull())
            change.band = QString::number(digiBand.toDouble()) + QStringLiteral(" MHz");
    }
    change.mode = valueOf(QStringLiteral("QSOMode")).toString();
}

JournaledWrites::JournaledWrites(Journal& journal, qint64 runId, LogDatabase& log)
    : journal_(&journal), runId_(runId), log_(log) {}

JournaledWrites::JournaledWrites(LogDatabase& log) : log_(log) {}

JournaledWrites::~JournaledWrites() {
    // An unflushed batch is rolled back first; the changes it held that the journal already
    // records are then settled as the code below finds them.
    rollBackBatch();
    if (journal_ && !(unsettled_.applied.isEmpty() && unsettled_.notApplied.isEmpty())) {
        try {
            journal_->settle(unsettled_);
        } catch (const Error&) {
            // They stay pending: may or may not be in the log, which an undo allows for.
        }
    }
}

void JournaledWrites::rethrowLaterFailure() {
    // Throws the stored error once and clears it, so the following call proceeds.
    if (laterFailure_)
        throw *std::exchange(laterFailure_, std::nullopt);
}

void JournaledWrites::openLogTransaction() {
    if (logTransactionOpen_)
        return;
    // One transaction carries every write until the next flush; batchAge_ starts here, so flushDue
    // measures how long the batch has been open.
    QSqlDatabase db = log_.connection();
    if (!db.transaction())
        throw Error(QStringLiteral("The log database cannot begin a transaction: %1")
                        .arg(db.lastError().text()));
    logTransactionOpen_ = true;
    batchAge_.start();
}

// The log's writes since the last flush are undone; those the journal holds already are
// recorded as not applied with its next commit.
void JournaledWrites::rollBackBatch() {
    if (!logTransactionOpen_)
        return;
    // Cleared before the rollback, so a later write opens a fresh transaction.
    logTransactionOpen_ = false;
    log_.connection().rollback();
    batch_.clear();
    refused_.clear();
}

QList<JournalChange> JournalChangesOf(const RowChange& change) {
    // One journal entry per field, each carrying the QSO's description; ids are left for the
    // journal to give.
    QList<JournalChange> changes;
    for (const FieldChange& field : change.fields) {
        JournalChange entry;
        entry.kind = change.kind;
        entry.table = change.table;
        entry.key = change.key;
        entry.callsign = change.callsign;
        entry.qsoDate = change.qsoDate;
        entry.band = change.band;
        entry.mode = change.mode;
        entry.field = field.field;
        entry.oldValue = field.oldValue;
        entry.newValue = field.newValue;
        changes << entry;
    }
    return changes;
}

void JournaledWrites::writeRow(const RowChange& change, const std::function<void()>& post) {
    const QList<JournalChange> changes = JournalChangesOf(change);
    if (isPreview()) {
        // In preview only the newest value of each field is kept per row, which is what
        // showCollected shows.
        QHash<QString, QVariant>& row = collectedByRow_[rowKey(change.table, change.key)];
        for (const FieldChange& field : change.fields)
            row.insert(field.field.toLower(), field.newValue);
        collected_ << changes;
        return;
    }
    // A failure stored by flushWhenDue surfaces here, before any further write is added.
    rethrowLaterFailure();
    openLogTransaction();
    const qsizetype first = batch_.size();
    // Changes join the batch before post runs, so even a refused write is recorded and then
    // settled as not applied at the next flush.
    batch_ << changes;
    // Grows refused_ with false entries to match batch_, index for index.
    refused_.resize(batch_.size(), false);
    try {
        post();
    } catch (...) {
        // Only this write's entries are marked, from first to the end of the batch.
        for (qsizetype i = first; i < refused_.size(); ++i)
            refused_[i] = true;
        throw;
    }
    // The batch is flushed once it has been open for batchMs or longer.
    if (flushDue())
        flush();
}

bool JournaledWrites::flushDue() const {
    return logTransactionOpen_ && batchAge_.elapsed() >= batchMs;
}

void JournaledWrites::flushWhenDue() noexcept {
    // Does nothing while an earlier failure still waits to be rethrown.
    if (!flushDue() || laterFailure_)
        return;
    try {
        flush();
    } catch (const Error& error) {
        // Kept instead of thrown, since this is noexcept; the next writeRow or flush rethrows it.
        laterFailure_ = error;
    }
}

void JournaledWrites::flush() {
    if (isPreview())
        return;
    rethrowLaterFailure();
    // Nothing was batched, so the transaction is dropped and only earlier settlements are passed
    // on.
    if (batch_.isEmpty()) {
        // Nothing written since the last flush: the transaction holds nothing.
        rollBackBatch();
        journal_->settle(std::exchange(unsettled_, {}));
        return;
    }
    QList<JournalChange> batch = std::exchange(batch_, {});
    const QList<bool> refused = std::exchange(refused_, {});
    try {
        // Recording must succeed before the log commits; the ids settled below are read from batch
        // after this call.
        journal_->record(runId_, batch, unsettled_);
    } catch (const Error& error) {
        // Not in the journal, so not in the log either.
        logTransactionOpen_ = false;
        log_.connection().rollback();
        throw Error(error.message() + QStringLiteral(" The last %1 changes were taken back in the "
                                                     "log, so the log holds nothing the journal "
                                                     "does not.")
                                          .arg(batch.size()));
    }
    // unsettled_ went to record with the batch, so it starts empty here.
    unsettled_ = {};
    // The journal holds them now: the log may commit them.
    QSqlDatabase db = log_.connection();
    logTransactionOpen_ = false;
    // Marked closed before the commit, because after either outcome no transaction is left.
    const bool committed = db.commit();
    const QString reason = committed ? QString() : db.lastError().text();
    if (!committed)
        db.rollback();
    for (qsizetype i = 0; i < batch.size(); ++i)
        (refused.at(i) || !committed ? unsettled_.notApplied : unsettled_.applied)
            << batch.at(i).id;
    journal_->settle(std::exchange(unsettled_, {}));
    if (!committed) {
        throw Error(QStringLiteral("The log database did not take the last %1 changes: %2. They "
                                   "are not in the log, and the journal says so. Check that no "
                                   "other program holds the log and try again.")
                        .arg(batch.size())
                        .arg(reason));
    }
}

void JournaledWrites::writeRegistryValue(const QString& keyPath, const QString& name,
                                         const QString& text) {
    // Flushed first, so every earlier row write is in the journal and the log before the registry
    // changes.
    flush();
    HostSettings key(keyPath);
    JournalChange change;
    change.kind = ChangeKind::SinceDate;
    change.table = keyPath;
    change.field = name;
    if (key.valueExists(name))
        change.oldValue = key.readString(name);
    change.newValue = text;
    if (isPreview()) {
        collected_ << change;
        return;
    }
    QList<JournalChange> one{change};
    // Recorded before the write, so a write that fails partway leaves the change recorded.
    journal_->record(runId_, one, std::exchange(unsettled_, {}));
    try {
        key.writeString(name, text);
    } catch (...) {
        // A failed write is settled as not applied by the next record or settle, or by the
        // destructor.
        unsettled_.notApplied << one.first().id;
        throw;
    }
    unsettled_.applied << one.first().id;
    journal_->settle(std::exchange(unsettled_, {}));
}

void JournaledWrites::writeChanges(const QList<JournalChange>& changes) {
    // Consecutive changes of one kind, table and key become one row update: three fields of QSO 7
    // and then one of QSO 8 make two updateRow calls. Tables are compared exactly here and keys by
    // their text.
    for (qsizetype i = 0; i < changes.size();) {
        const JournalChange& first = changes.at(i);
        if (first.kind == ChangeKind::SinceDate) {
            writeRegistryValue(first.table, first.field, first.newValue.toString());
            ++i;
            continue;
        }
        // The changes of one QSO that follow each other are one write.
        RowChange row{first.kind,    first.table, first.key,  first.callsign,
                      first.qsoDate, first.band,  first.mode, {}};
        for (; i < changes.size(); ++i) {
            const JournalChange& change = changes.at(i);
            if (change.kind != first.kind || change.table != first.table ||
                change.key.toString() != first.key.toString())
                break;
            row.fields << FieldChange{change.field, change.oldValue, change.newValue};
        }
        // Runs inside writeRow after the changes are batched; a throw from updateRow marks them
        // refused.
        writeRow(row, [&] {
            QList<std::pair<QString, QVariant>> values;
            for (const FieldChange& field : std::as_const(row.fields))
                values << std::pair{field.field, field.newValue};
            log_.updateRow(row.table, row.key, values);
        });
    }
}

void JournaledWrites::showCollected(const QString& table, const QSqlRecord& fields,
                                    QVariantList& row) const {
    // The row's first value is taken as its key; collected fields missing from the record are
    // skipped.
    const auto collected = collectedByRow_.constFind(rowKey(table, row.value(0)));
    if (collected == collectedByRow_.cend())
        return;
    for (auto field = collected->cbegin(); field != collected->cend(); ++field) {
        const int index = fields.indexOf(field.key());
        if (index >= 0)
            row[index] = field.value();
    }
}

} // namespace qslsync
