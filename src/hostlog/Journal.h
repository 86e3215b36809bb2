#pragma once

#include "JournalDatabase.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace qslsync {

enum class ChangeKind {
    RowField,   // one field of one QSO
    MarkedSent, // a QSO marked as sent to LoTW: its LOTWSent field
    SinceDate,  // a since date in the host logger's registry
};

// Where a change stands with the log. Written ahead: a change is in the journal, pending, before
// the log's transaction that holds it commits; so after a crash the journal knows at least what
// the log holds, and a pending change may or may not be in the log.
enum class ChangeState { Pending, Applied, NotApplied };

enum class RunOutcome { Running, Completed, Failed, Cancelled };

struct JournalChange {
    qint64 id = 0; // given when recorded
    qint64 runId = 0;
    ChangeKind kind = ChangeKind::RowField;
    // The log's table and the QSO's primary key (its first column); for a since date the
    // registry key's path and no key.
    QString table;
    QVariant key;
    // The QSO as the History shows it: its call, date, band and mode.
    QString callsign;
    QString qsoDate;
    QString band;
    QString mode;
    // The field; for a since date the registry value's name.
    QString field;
    // As the log stores them (a Yes/No as -1 or as a bool, a date as its text or as a date), or
    // as the registry holds the text. They come back exactly: NULL and an empty text stay apart.
    QVariant oldValue;
    QVariant newValue;
    ChangeState state = ChangeState::Pending;
};

struct JournalRun {
    qint64 id = 0;
    QString workflow;
    QString logSet;
    QDateTime startedUtc;
    // Invalid while the run is under way, or when the program ended in the middle of it.
    QDateTime endedUtc;
    RunOutcome outcome = RunOutcome::Running;
    QString detail; // the outcome in words: the result line, or what ended the run
    int changes = 0;
    int applied = 0;
    int notApplied = 0;
    qint64 undoes = 0;   // the run this one undoes, or 0
    qint64 undoneBy = 0; // the latest run that undid this one, or 0
};

// Changes whose fate in the log is known.
struct SettledChanges {
    QList<qint64> applied;
    QList<qint64> notApplied;
};

// The record of every change the program makes to the host logger's data: the runs and their
// changes, in an SQLite file of its own. Opened on first use; each call throws Error naming the
// file and saying what to do when the journal cannot be read or written.
class Journal {
public:
    // The newest 200 runs and every run of the last year are kept.
    static constexpr int keptRuns = 200;

    // "journal.sqlite" in the program's application data folder (under %APPDATA% on Windows);
    // empty when the system names no such folder.
    static QString defaultFile();

    // Each journal object has a connection of its own.
    explicit Journal(const QString& file = defaultFile());

    // The program's one journal, which the main window sets (in tests the test profile).
    // Throws Error when none is set.
    static Journal& current();
    // Null sets none. Gives the one set before.
    static Journal* setCurrent(Journal* journal);

    const QString& file() const { return database_.file(); }
    JournalDatabase& database() { return database_; }
    // Opens and checks the journal; see JournalDatabase::open.
    void open();

    // Starts a run now: the first write of a run, so a journal that cannot be written stops the
    // run here, before anything in the log changes.
    qint64 beginRun(const QString& workflow, const QString& logSet, qint64 undoes = 0);
    // Ends the run with its outcome and counts, then trims the journal.
    void finishRun(qint64 runId, RunOutcome outcome, const QString& detail = {});

    // Commits the changes as pending, all in one transaction, and with them the fate of changes
    // recorded earlier; fills in each change's id, run and state. To be called before the log's
    // transaction that holds these changes commits.
    void record(qint64 runId, QList<JournalChange>& changes, const SettledChanges& settled = {});
    // Commits the fate of changes recorded earlier.
    void settle(const SettledChanges& settled);

    // Newest first.
    QList<JournalRun> runs();
    std::optional<JournalRun> run(qint64 runId);
    // In the order they were recorded.
    QList<JournalChange> changesOf(qint64 runId);

    // Removes the runs that are neither among the newest keptRuns nor started in the last year
    // (by the program's clock), except a run whose LoTW upload is not yet verified.
    void trim();

private:
    QList<JournalRun> readRuns(const QString& condition, const QVariantList& values);
    void markChanges(const QList<qint64>& ids, ChangeState state);
    // Inserts the changes as pending; their ids in order.
    QList<qint64> insertChanges(qint64 runId, const QList<JournalChange>& changes);
    void requireRunUnderWay(qint64 runId);

    JournalDatabase database_;
};

} // namespace qslsync
