/*
 * Plans the undo of a journaled run. It reads the run's recorded changes and collapses them to one
 * net change per place. It turns each one round, so that it expects the run's last value and
 * writes back the value from before the run, and then hands the list to PlanChanges, which weighs
 * it against the log. UndoPlan::confirmation turns the plan's counts into the lines the user
 * confirms.
 */
#include "JournalUndo.h"

#include "Journal.h"
#include "core/Error.h"

#include <QHash>
#include <QStringList>
#include <utility>

namespace qslsync {

namespace {

// The singular is used only for exactly one, so 0 gives "0 changes" and 1 gives "1 change".
QString counted(int n, const QString& one, const QString& many) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

// One place a run may change: a field of a QSO, or a since date.
QString placeOf(const JournalChange& change) {
    // Table and field are lowercased so names that differ only in case are one place, while the
    // key text keeps its case; the NUL separators keep table "ab" with key "c" apart from table
    // "a" with key "bc".
    return change.table.toLower() + QChar(0) + change.key.toString() + QChar(0) +
           change.field.toLower();
}

// Keeps, in place, the run's changes that may be in the log, one per place: the value before the
// first change and after the last.
void keepNetChanges(QList<JournalChange>& changes) {
    // Maps each place to its slot in the kept prefix of the list, which grows as the loop compacts
    // the list in place.
    QHash<QString, qsizetype> index;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        JournalChange& change = changes[i];
        // A change that never reached the log has nothing to take back, and it also takes no part
        // in the net value.
        if (change.state == ChangeState::NotApplied)
            continue;
        const QString place = placeOf(change);
        // A later entry for a place already seen keeps the first entry's old value and takes this
        // new one, so A→B followed by B→C becomes A→C.
        if (const auto known = index.constFind(place); known != index.cend()) {
            changes[*known].newValue = std::move(change.newValue);
            continue;
        }
        index.insert(place, kept);
        // Moves the entry down over the gaps left by skipped or merged entries.
        if (kept != i)
            changes[kept] = std::move(change);
        ++kept;
    }
    changes.resize(kept);
}

void turnRound(JournalChange& change) {
    // Zeroed id and run so that the undoing run records them as new entries of its own, starting
    // out pending.
    change.id = 0;
    change.runId = 0;
    change.state = ChangeState::Pending;
    // Taking the mark back is a change of the field like any other.
    if (change.kind == ChangeKind::MarkedSent)
        change.kind = ChangeKind::RowField;
    // After the swap the change expects the run's value and writes back the earlier one: the net
    // A→C becomes C→A.
    std::swap(change.oldValue, change.newValue);
}

} // namespace

UndoPlan PlanUndo(Journal& journal, qint64 runId, LogDatabase& log) {
    if (!journal.run(runId))
        throw Error(QStringLiteral("The journal \"%1\" no longer holds run %2, so it cannot be "
                                   "undone.")
                        .arg(journal.file())
                        .arg(runId));
    QList<JournalChange> back = journal.changesOf(runId);
    // Merging has to come before turning round, so that the merged pair's outer values are the
    // ones that get swapped.
    keepNetChanges(back);
    for (JournalChange& change : back)
        turnRound(change);
    return UndoPlan{runId, PlanChanges(std::move(back), log)};
}

QString UndoPlan::confirmation() const {
    // For example, 212 rows in 2 logs and 1 since date give "Put back 212 changes in 2 logs and
    // the since date".
    const int rows = changes.rowChangesToWrite();
    const int sinceDates = changes.sinceDatesToWrite();
    const QString dates = sinceDates == 1 ? QStringLiteral("the since date")
                                          : QStringLiteral("%1 since dates").arg(sinceDates);
    QString putBack;
    if (rows > 0) {
        putBack =
            QStringLiteral("Put back %1 in %2")
                .arg(counted(rows, QStringLiteral("change"), QStringLiteral("changes")),
                     counted(changes.logsToWrite(), QStringLiteral("log"), QStringLiteral("logs")));
        if (sinceDates > 0)
            putBack += QStringLiteral(" and ") + dates;
    } else if (sinceDates > 0) {
        putBack = QStringLiteral("Put back ") + dates;
    } else {
        putBack = QStringLiteral("Nothing to put back");
    }
    QStringList lines{putBack};
    // Each count line is added only when its list has entries, so a plan with nothing left aside
    // is a single line.
    if (!changes.changedSince.isEmpty())
        lines << QStringLiteral("Left as they are, changed since by the host logger or a later "
                                "run: %1")
                     .arg(changes.changedSince.size());
    if (!changes.cannotWrite.isEmpty())
        lines << QStringLiteral("Cannot be put back, their log table, field or QSO is gone: %1")
                     .arg(changes.cannotWrite.size());
    return lines.join(QLatin1Char('\n'));
}

} // namespace qslsync
