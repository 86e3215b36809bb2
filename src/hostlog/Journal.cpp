/*
 * Keeps the journal of runs and their changes in SQLite through JournalDatabase. beginRun inserts
 * a running run. record writes a batch of changes as pending, in one transaction with the fate of
 * earlier changes. settle stores fates alone. finishRun stores the outcome and counts and then
 * trims old runs. Enumerations are stored as names taken by position from fixed arrays, so
 * reordering an enumeration or its array changes what an existing file means. Reading back shares
 * repeated texts among a run's changes.
 */
#include "Journal.h"

#include "JournalValues.h"
#include "SqlQsoResult.h"
#include "core/Clock.h"

#include <QSet>
#include <QSqlError>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

namespace qslsync {

namespace {

// The names the file keeps for each value, in the enumeration's order.
const std::array kindNames{QStringLiteral("row_field"), QStringLiteral("marked_sent"),
                           QStringLiteral("since_date")};
// Must stay in ChangeState's order; nameOf indexes it by the enumerator's value.
const std::array stateNames{QStringLiteral("pending"), QStringLiteral("applied"),
                            QStringLiteral("not_applied")};
const std::array outcomeNames{QStringLiteral("running"), QStringLiteral("completed"),
                              QStringLiteral("failed"), QStringLiteral("cancelled")};

template <typename Enum, std::size_t n>
QString nameOf(const std::array<QString, n>& names, Enum value) {
    // at() throws std::out_of_range for a value outside the array rather than reading past it.
    return names.at(static_cast<std::size_t>(value));
}

// An unknown name (a later version's) reads as the first value.
template <typename Enum, std::size_t n>
Enum valueOf(const std::array<QString, n>& names, const QVariant& name) {
    // A NULL column reads as an empty text, matches no name and so also gives the first value.
    for (std::size_t i = 0; i < n; ++i) {
        if (names[i] == name.toString())
            return static_cast<Enum>(i);
    }
    return static_cast<Enum>(0);
}

// A large run repeats the same tables, fields, bands, modes and values on many changes, and a
// QSO's call and date on each of its changes: each text read is kept once and shared.
class SharedTexts {
public:
    QString text(const QVariant& value) { return shared(value.toString()); }
    QVariant value(const QVariant& value) {
        // Numbers, dates and NULL pass through unchanged; only text values are shared.
        if (value.typeId() != QMetaType::QString)
            return value;
        return shared(value.toString());
    }

private:
    QString shared(const QString& text) {
        // Returning the copy already held lets the result share its data with it through QString's
        // implicit sharing, so 10,000 equal calls cost one buffer.
        const auto known = texts_.constFind(text);
        if (known != texts_.cend())
            return *known;
        texts_.insert(text);
        return text;
    }

    QSet<QString> texts_;
};

// Changes of one QSO in one statement, at most: the statement's values stay far below any
// SQLite's limit.
constexpr qsizetype maxFieldsPerInsert = 32;

// Whether two changes are of the same QSO, as the changes of one write are.
bool sameQso(const JournalChange& a, const JournalChange& b) {
    // Field and values are left out, so adjacent changes to different fields of one QSO group
    // together; changes of one QSO that are not adjacent go into separate statements.
    return a.kind == b.kind && a.table == b.table && a.key == b.key && a.callsign == b.callsign &&
           a.qsoDate == b.qsoDate && a.band == b.band && a.mode == b.mode;
}

// The statement that inserts the changes of one QSO with that many fields: the QSO's values
// once, then five for each field.
QString insertStatement(qsizetype fields) {
    // For 3 fields the text has nine QSO placeholders and then three rows of five, 24 values in
    // all. column1 to column5 are the names SQLite gives the columns of a VALUES clause. The
    // pending state is written into the text rather than bound.
    QStringList rows(fields, QStringLiteral("(?, ?, ?, ?, ?)"));
    return QStringLiteral(
               "INSERT INTO changes (run_id, kind, log_table, qso_key, qso_key_type, callsign, "
               "qso_date, band, mode, field, old_value, old_type, new_value, new_type, state) "
               "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, column1, column2, column3, column4, column5, "
               "'%1' FROM (VALUES %2)")
        .arg(nameOf(stateNames, ChangeState::Pending), rows.join(QStringLiteral(", ")));
}

// Numbers the connections of journal objects.
std::atomic<int> connections = 0;

// Not owned: setCurrent only swaps the pointer, so the journal set must outlive every use through
// current().
Journal* currentJournal = nullptr;

} // namespace

QString Journal::defaultFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // An empty path makes JournalDatabase::open throw its error about the application data folder
    // instead of opening a file in the working folder.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/journal.sqlite");
}

// Each object gets a connection name from the counter, such as qslsync-journal-1 and then
// qslsync-journal-2, so two journals on one file never share a Qt connection.
Journal::Journal(const QString& file)
    : database_(file, QStringLiteral("qslsync-journal-%1").arg(++connections)) {}

Journal& Journal::current() {
    if (!currentJournal)
        throw Error(QStringLiteral("The program's journal is not open, so no run can start. Start "
                                   "the program again."));
    return *currentJournal;
}

Journal* Journal::setCurrent(Journal* journal) {
    return std::exchange(currentJournal, journal);
}

void Journal::open() {
    database_.open();
}

qint64 Journal::beginRun(const QString& workflow, const QString& logSet, qint64 undoes) {
    try {
        open();
        // An undoes of 0 is stored as NULL, which readRuns turns back into 0 through COALESCE.
        const QSqlQuery insert = database_.run(
            QStringLiteral("INSERT INTO runs (workflow, log_set, started_utc, outcome, undoes_run) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {SqlValues::text(workflow), SqlValues::text(logSet),
             JournalTimeText(Clock::current().nowUtc()), nameOf(outcomeNames, RunOutcome::Running),
             undoes ? QVariant(undoes) : QVariant()});
        return insert.lastInsertId().toLongLong();
    } catch (const Error& error) {
        // Any Error from opening or inserting keeps its own message and gains a sentence saying
        // the log is untouched.
        throw Error(error.message() + QStringLiteral(" The run did not start; the log is as it "
                                                     "was."));
    }
}

void Journal::finishRun(qint64 runId, RunOutcome outcome, const QString& detail) {
    open();
    {
        JournalTransaction transaction(database_);
        // The counts are taken from the changes as they stand now, so a change still pending
        // counts in change_count but in neither state count.
        const QSqlQuery update = database_.run(
            QStringLiteral(
                "UPDATE runs SET ended_utc = ?, outcome = ?, detail = ?, "
                "change_count = (SELECT COUNT(*) FROM changes WHERE run_id = runs.id), "
                "applied_count = (SELECT COUNT(*) FROM changes WHERE run_id = runs.id AND "
                "state = ?), "
                "not_applied_count = (SELECT COUNT(*) FROM changes WHERE run_id = runs.id AND "
                "state = ?) WHERE id = ?"),
            {JournalTimeText(Clock::current().nowUtc()), nameOf(outcomeNames, outcome),
             SqlValues::text(detail), nameOf(stateNames, ChangeState::Applied),
             nameOf(stateNames, ChangeState::NotApplied), runId});
        // No row means no run with that id; leaving the scope without commit rolls the update
        // back.
        if (update.numRowsAffected() != 1)
            throw Error(QStringLiteral("The journal \"%1\" holds no run %2, so its end cannot be "
                                       "recorded.")
                            .arg(file())
                            .arg(runId));
        transaction.commit();
    }
    // Trimming uses its own transaction after this one has committed, so if it throws, the run's
    // end is already stored.
    trim();
}

void Journal::requireRunUnderWay(qint64 runId) {
    // A missing run gives an invalid QVariant, which differs from "running", so it fails just as
    // an ended run does.
    const QVariant outcome =
        database_.scalar(QStringLiteral("SELECT outcome FROM runs WHERE id = ?"), {runId});
    if (outcome != nameOf(outcomeNames, RunOutcome::Running))
        throw Error(QStringLiteral("The journal \"%1\" has no run %2 under way, so the change was "
                                   "not recorded and the log is not changed.")
                        .arg(file())
                        .arg(runId));
}

void Journal::record(qint64 runId, QList<JournalChange>& changes, const SettledChanges& settled) {
    open();
    // The check, both marks and the inserts share this transaction: an ended run or a failed mark
    // leaves neither the fates nor the new changes in the journal.
    JournalTransaction transaction(database_);
    requireRunUnderWay(runId);
    markChanges(settled.applied, ChangeState::Applied);
    markChanges(settled.notApplied, ChangeState::NotApplied);
    const QList<qint64> ids = insertChanges(runId, changes);
    transaction.commit();
    // Only once the journal holds them.
    for (qsizetype i = 0; i < changes.size(); ++i) {
        // ids lines up with changes by index, since insertChanges appends one id per change in
        // order.
        changes[i].id = ids.at(i);
        changes[i].runId = runId;
        changes[i].state = ChangeState::Pending;
    }
}

// Qt binds each value at a cost well above SQLite's insert, and a download records tens of
// thousands of changes: the changes of one QSO, as a write makes them, share one statement and
// their QSO's values are bound once. SQLite gives the rows of one statement consecutive ids, each
// one above the largest before it.
QList<qint64> Journal::insertChanges(qint64 runId, const QList<JournalChange>& changes) {
    QHash<qsizetype, QSqlQuery> inserts; // by the number of fields
    QList<qint64> ids;
    ids.reserve(changes.size());
    for (qsizetype first = 0; first < changes.size();) {
        const JournalChange& qso = changes.at(first);
        qsizetype end = first + 1;
        // Groups at most maxFieldsPerInsert adjacent changes of one QSO, at most 9 + 32 × 5 = 169
        // bound values. For example, 40 changes of one QSO become statements of 32 and 8 fields.
        while (end < changes.size() && end - first < maxFieldsPerInsert &&
               sameQso(qso, changes.at(end)))
            ++end;
        QVariantList values{runId, nameOf(kindNames, qso.kind), qso.table};
        AppendJournalValue(values, qso.key);
        // The display texts are never NULL: an absent one is empty.
        for (const QString& text : {qso.callsign, qso.qsoDate, qso.band, qso.mode})
            values << SqlValues::text(text);
        for (qsizetype i = first; i < end; ++i) {
            values << SqlValues::text(changes.at(i).field);
            AppendJournalValue(values, changes.at(i).oldValue);
            AppendJournalValue(values, changes.at(i).newValue);
        }
        // Prepared statements are kept by field count within one call, so a download where most
        // QSOs change the same number of fields prepares only a few.
        auto insert = inserts.find(end - first);
        if (insert == inserts.end())
            insert = inserts.insert(end - first, database_.prepare(insertStatement(end - first)));
        database_.exec(*insert, values);
        const qint64 last = insert->lastInsertId().toLongLong();
        // Counts back from the last id: 3 rows ending at 107 give 105, 106 and 107.
        for (qint64 id = last - (end - first) + 1; id <= last; ++id)
            ids << id;
        // Releases the result before the same prepared query runs again for a later QSO.
        insert->finish();
        first = end;
    }
    return ids;
}

void Journal::settle(const SettledChanges& settled) {
    // Nothing to store: the journal is not even opened.
    if (settled.applied.isEmpty() && settled.notApplied.isEmpty())
        return;
    open();
    JournalTransaction transaction(database_);
    markChanges(settled.applied, ChangeState::Applied);
    markChanges(settled.notApplied, ChangeState::NotApplied);
    transaction.commit();
}

void Journal::markChanges(const QList<qint64>& ids, ChangeState state) {
    if (ids.isEmpty())
        return;
    // A batch's changes have consecutive ids: one statement marks each unbroken range of them.
    QList<qint64> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    // Duplicates are dropped so that a repeated id cannot make a range's expected count wrong. For
    // example, ids 7, 5, 6, 9 become the ranges 5 to 7 and 9 to 9: two updates expecting 3 rows
    // and 1 row.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QSqlQuery update =
        database_.prepare(QStringLiteral("UPDATE changes SET state = ? WHERE id BETWEEN ? AND ?"));
    const QString name = nameOf(stateNames, state);
    for (qsizetype from = 0; from < sorted.size();) {
        qsizetype to = from;
        while (to + 1 < sorted.size() && sorted[to + 1] == sorted[to] + 1)
            ++to;
        database_.exec(update, {name, sorted[from], sorted[to]});
        // Fewer rows than the range's size means some id is not in the journal; the Error leaves
        // the caller's transaction to roll back.
        if (update.numRowsAffected() != to - from + 1)
            throw Error(QStringLiteral("The journal \"%1\" does not hold every change from %2 to "
                                       "%3, so their state cannot be recorded.")
                            .arg(file())
                            .arg(sorted[from])
                            .arg(sorted[to]));
        from = to + 1;
    }
}

QList<JournalRun> Journal::runs() {
    return readRuns({}, {});
}

std::optional<JournalRun> Journal::run(qint64 runId) {
    // The id is the primary key, so at most one row comes back.
    const QList<JournalRun> found = readRuns(QStringLiteral("WHERE r.id = ?"), {runId});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// condition is put into the text as it stands; its values are bound after the two state names
// because those placeholders come earlier in the statement.
QList<JournalRun> Journal::readRuns(const QString& condition, const QVariantList& values) {
    open();
    // The counts of a run that has not ended (or never will, after a crash) are counted now.
    QSqlQuery query = database_.run(
        QStringLiteral(
            "SELECT r.id, r.workflow, r.log_set, r.started_utc, r.ended_utc, r.outcome, r.detail, "
            "COALESCE(r.change_count, (SELECT COUNT(*) FROM changes c WHERE c.run_id = r.id)), "
            "COALESCE(r.applied_count, (SELECT COUNT(*) FROM changes c WHERE c.run_id = r.id AND "
            "c.state = ?)), "
            "COALESCE(r.not_applied_count, (SELECT COUNT(*) FROM changes c WHERE c.run_id = r.id "
            "AND c.state = ?)), "
            "COALESCE(r.undoes_run, 0), "
            "COALESCE((SELECT MAX(u.id) FROM runs u WHERE u.undoes_run = r.id), 0) "
            "FROM runs r %1 ORDER BY r.id DESC")
            .arg(condition),
        QVariantList{nameOf(stateNames, ChangeState::Applied),
                     nameOf(stateNames, ChangeState::NotApplied)} +
            values);
    QList<JournalRun> found;
    while (query.next()) {
        JournalRun run;
        run.id = query.value(0).toLongLong();
        run.workflow = query.value(1).toString();
        run.logSet = query.value(2).toString();
        run.startedUtc = JournalTime(query.value(3));
        run.endedUtc = JournalTime(query.value(4));
        run.outcome = valueOf<RunOutcome>(outcomeNames, query.value(5));
        run.detail = query.value(6).toString();
        run.changes = query.value(7).toInt();
        run.applied = query.value(8).toInt();
        run.notApplied = query.value(9).toInt();
        run.undoes = query.value(10).toLongLong();
        run.undoneBy = query.value(11).toLongLong();
        found << run;
    }
    // next() returns false both at the end and on an error; lastError tells the two apart, as it
    // also does in changesOf.
    if (query.lastError().isValid())
        throw database_.failure(query.lastError());
    return found;
}

QList<JournalChange> Journal::changesOf(qint64 runId) {
    open();
    QSqlQuery query = database_.run(
        QStringLiteral("SELECT id, kind, log_table, qso_key, qso_key_type, callsign, qso_date, "
                       "band, mode, field, old_value, old_type, new_value, new_type, state "
                       "FROM changes WHERE run_id = ? ORDER BY id"),
        {runId});
    QList<JournalChange> changes;
    // One SharedTexts per call, so texts are shared among one run's changes only.
    SharedTexts shared;
    while (query.next()) {
        JournalChange change;
        change.id = query.value(0).toLongLong();
        change.runId = runId;
        change.kind = valueOf<ChangeKind>(kindNames, query.value(1));
        change.table = shared.text(query.value(2));
        change.key = ReadJournalValue(query, 3);
        change.callsign = shared.text(query.value(5));
        change.qsoDate = shared.text(query.value(6));
        change.band = shared.text(query.value(7));
        change.mode = shared.text(query.value(8));
        change.field = shared.text(query.value(9));
        change.oldValue = shared.value(ReadJournalValue(query, 10));
        change.newValue = shared.value(ReadJournalValue(query, 12));
        change.state = valueOf<ChangeState>(stateNames, query.value(14));
        changes << change;
    }
    if (query.lastError().isValid())
        throw database_.failure(query.lastError());
    return changes;
}

void Journal::trim() {
    open();
    JournalTransaction transaction(database_);
    // A run is removed only when all three hold: its id is below the smallest of the newest
    // keptRuns ids, it started more than a year ago, and none of its uploads still has a QSO
    // without found_utc. With ids 1 to 250, only runs 1 to 50 can go. With keptRuns or fewer runs,
    // none can. Start times compare as text, which follows time order because they share one fixed
    // ISO 8601 form.
    QSqlQuery doomed = database_.run(
        QStringLiteral(
            "SELECT r.id FROM runs r "
            "WHERE r.id < (SELECT MIN(id) FROM (SELECT id FROM runs ORDER BY id DESC LIMIT ?)) "
            "AND r.started_utc < ? "
            "AND NOT EXISTS (SELECT 1 FROM uploads u JOIN upload_qsos q ON q.upload_id = u.id "
            "WHERE u.run_id = r.id AND q.found_utc IS NULL)"),
        {keptRuns, JournalTimeText(Clock::current().nowUtc().addYears(-1))});
    QList<qint64> runIds;
    while (doomed.next())
        runIds << doomed.value(0).toLongLong();
    // Ends the reading statement before the deletes touch the tables it read.
    doomed.finish();
    if (runIds.isEmpty())
        return;
    // Children go first: a run's changes and its uploads' QSOs, then its uploads, then the run
    // itself. All of it is in one transaction, so a failure leaves every run whole.
    for (const QString& statement : {QStringLiteral("DELETE FROM changes WHERE run_id = ?"),
                                     QStringLiteral("DELETE FROM upload_qsos WHERE upload_id IN "
                                                    "(SELECT id FROM uploads WHERE run_id = ?)"),
                                     QStringLiteral("DELETE FROM uploads WHERE run_id = ?"),
                                     QStringLiteral("DELETE FROM runs WHERE id = ?")}) {
        QSqlQuery remove = database_.prepare(statement);
        for (const qint64 id : std::as_const(runIds))
            database_.exec(remove, {id});
    }
    // The file gives their space back to the disk as this commits.
    transaction.commit();
}

} // namespace qslsync
