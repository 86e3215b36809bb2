#include "ChangePlan.h"

#include "HostSettings.h"
#include "JournalValues.h"
#include "LogRowValues.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace qslsync {

namespace {

bool inLog(const JournalChange& change) {
    return change.kind != ChangeKind::SinceDate;
}

// What the log holds now of every table the changes name; a table named in any case is one table.
class LogNow {
public:
    LogNow(const QList<JournalChange>& changes, LogDatabase& log) {
        struct Wanted {
            QString table; // as first named
            QStringList fields;
            QVariantList keys;
            QSet<QString> keysSeen;
        };
        std::map<QString, Wanted> wanted;
        for (const JournalChange& change : changes) {
            if (!inLog(change))
                continue;
            Wanted& asked = wanted[change.table.toLower()];
            if (asked.table.isNull())
                asked.table = change.table;
            if (!asked.fields.contains(change.field, Qt::CaseInsensitive))
                asked.fields << change.field;
            if (!asked.keysSeen.contains(change.key.toString())) {
                asked.keysSeen.insert(change.key.toString());
                asked.keys << change.key;
            }
        }
        for (const auto& [name, asked] : wanted)
            tables_.insert(name, LogRowValues::read(log, asked.table, asked.fields, asked.keys));
    }

    // Every table a change names was read.
    const LogRowValues& of(const QString& table) const {
        return *tables_.constFind(table.toLower());
    }

private:
    QHash<QString, LogRowValues> tables_;
};

// A since date as the registry holds it now; NULL when the value is not there.
QVariant sinceDateNow(const JournalChange& change) {
    const HostSettings key(change.table);
    if (!key.valueExists(change.field))
        return {};
    return key.readString(change.field);
}

} // namespace

int ChangePlan::rowChangesToWrite() const {
    return int(std::count_if(toWrite.begin(), toWrite.end(), inLog));
}

int ChangePlan::logsToWrite() const {
    QSet<QString> tables;
    for (const JournalChange& change : toWrite) {
        if (inLog(change))
            tables.insert(change.table.toLower());
    }
    return int(tables.size());
}

int ChangePlan::sinceDatesToWrite() const {
    return int(toWrite.size()) - rowChangesToWrite();
}

ChangePlan PlanChanges(QList<JournalChange> changes, LogDatabase& log) {
    ChangePlan plan;
    const LogNow logNow(changes, log);
    // The changes to write, most of a large plan, stay in the list they came in, so that the
    // plan is never held twice.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        JournalChange& change = changes[i];
        QVariant current;
        if (inLog(change)) {
            const LogRowValues& table = logNow.of(change.table);
            std::optional<GonePlace> gone;
            if (!table.tableExists())
                gone = GonePlace::Table;
            else if (!table.hasField(change.field))
                gone = GonePlace::Field;
            else if (!table.hasRow(change.key))
                gone = GonePlace::Qso;
            if (gone) {
                plan.cannotWrite << PlannedChange{std::move(change), {}, *gone};
                continue;
            }
            current = table.value(change.key, change.field);
        } else {
            current = sinceDateNow(change);
        }
        // New before old: a change that changed nothing is done already.
        if (SameLogValue(current, change.newValue)) {
            plan.alreadyDone << std::move(change);
        } else if (SameLogValue(current, change.oldValue)) {
            if (kept != i)
                changes[kept] = std::move(change);
            ++kept;
        } else {
            plan.changedSince << PlannedChange{std::move(change), current, {}};
        }
    }
    changes.resize(kept);
    plan.toWrite = std::move(changes);
    return plan;
}

} // namespace qslsync
