/*
 * Tests the journal, an SQLite file that records each run of a workflow and every log field or
 * since date that run changed, so runs can be listed, trimmed and undone. A run opens with
 * beginRun. Its changes are recorded as pending before the log is touched, settled as applied or
 * not applied, and the run closes with finishRun. An undo run names the run it undoes.
 * LotwUploadRecords keeps uploads in the same file until each QSO is found at LoTW. PlanUndo
 * compares a run's changes with the log as it now stands. init gives every test a fresh folder and
 * the settable clock, and cleanup removes both.
 */
#include "ErrorOf.h"
#include "OutsidePath.h"
#include "SqliteConnection.h"
#include "TestProfile.h"
#include "core/Clock.h"
#include "hostlog/HostSettings.h"
#include "hostlog/Journal.h"
#include "hostlog/JournalUndo.h"
#include "hostlog/JournalValues.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/LotwUploadRecords.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <limits>

using namespace qslsync;

namespace {

// Clock whose time the tests set directly, so run start and end times and trimming ages are fixed
// values.
class SettableClock : public Clock {
public:
    QDateTime utc = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    QDateTime nowUtc() const override { return utc; }
};

// Gives the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty one.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A value as a test shows it: a text quoted, so that NULL and an empty text stay apart.
QString shown(const QVariant& value) {
    if (IsNullValue(value))
        return QStringLiteral("NULL");
    // Only text is quoted. Numbers, bools and dates print through QVariant::toString, so the
    // number -1 and the text '-1' stay apart in compared lines.
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
    return value.toString();
}

// One line per change: table, key, field, then old -> new. A since-date change has no key, so its
// line shows two blanks after the registry path.
QString shown(const JournalChange& change) {
    return QStringLiteral("%1 %2 %3: %4 -> %5")
        .arg(change.table, change.key.toString(), change.field, shown(change.oldValue),
             shown(change.newValue));
}

// Plain changes print as they are. Planned items also print their current value after now, which
// is how changedSince entries are compared.
template <typename Item> QStringList shown(const QList<Item>& items) {
    QStringList lines;
    for (const Item& item : items) {
        if constexpr (std::is_same_v<Item, JournalChange>)
            lines << shown(item);
        else
            lines << shown(item.change) + QStringLiteral(" now ") + shown(item.current);
    }
    return lines;
}

// Makes a change to one row field with fixed QSO identity texts. The kind stays at its default,
// and tests set MarkedSent or SinceDate where they need them.
JournalChange fieldChange(const QString& table, const QVariant& key, const QString& field,
                          const QVariant& oldValue, const QVariant& newValue) {
    JournalChange change;
    change.table = table;
    change.key = key;
    change.callsign = QStringLiteral("DL1ABC");
    change.qsoDate = QStringLiteral("2024-03-01");
    change.band = QStringLiteral("14");
    change.mode = QStringLiteral("FT8");
    change.field = field;
    change.oldValue = oldValue;
    change.newValue = newValue;
    return change;
}

const QString lotwKey = QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW");

// A since-date change keeps the registry key path in table and the value name in field, and has no
// row key.
JournalChange sinceDateChange(const QString& value, const QString& oldText,
                              const QString& newText) {
    JournalChange change;
    change.kind = ChangeKind::SinceDate;
    change.table = lotwKey;
    change.field = value;
    change.oldValue = oldText;
    change.newValue = newText;
    return change;
}

QList<qint64> idsOf(const QList<JournalChange>& changes) {
    QList<qint64> ids;
    for (const JournalChange& change : changes)
        ids << change.id;
    return ids;
}

QList<qint64> idsOf(const QList<JournalRun>& runs) {
    QList<qint64> ids;
    for (const JournalRun& run : runs)
        ids << run.id;
    return ids;
}

// Both ends are included, so range(51, 250) holds 200 ids.
QList<qint64> range(qint64 from, qint64 to) {
    QList<qint64> ids;
    for (qint64 id = from; id <= to; ++id)
        ids << id;
    return ids;
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT

    SettableClock clock_;
    std::unique_ptr<QTemporaryDir> dir_;

    QString journalFile() const { return dir_->path() + QStringLiteral("/journal.sqlite"); }

private Q_SLOTS:
    // The clock's time is put back as well, because several tests move it forward or back.
    void init() {
        Clock::setCurrent(&clock_);
        clock_.utc = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
        dir_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        dir_.reset();
        Clock::setCurrent(nullptr);
    }

    // What the log held and what it got come back from the file exactly as they went in.
    void valuesComeBackExactly_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        const QDateTime local(QDate(2024, 1, 5), QTime(23, 59, 59, 999));
        const QDateTime utc(QDate(2024, 1, 5), QTime(23, 59, 59, 1), Qt::UTC);
        const QByteArray bytes("\0\xff'", 3);
        const qlonglong largest = std::numeric_limits<qlonglong>::max();
        const QString hostile = QStringLiteral("O'Brien \"]; DROP TABLE changes; -- \u00e4\u20ac");
        // A typed null and a null QString are both stored as NULL, while the empty text in the
        // next row must stay an empty text.
        QTest::newRow("NULL") << QVariant() << QVariant();
        QTest::newRow("typed NULL") << QVariant(QMetaType::fromType<QString>()) << QVariant();
        QTest::newRow("null text, bound as NULL") << QVariant(QString()) << QVariant();
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
        // Text with quotes, brackets, SQL words and non-ASCII characters must come back character
        // for character.
        QTest::newRow("hostile text") << QVariant(hostile) << QVariant(hostile);
        QTest::newRow("digits as text")
            << QVariant(QStringLiteral("007")) << QVariant(QStringLiteral("007"));
        // An int comes back as qlonglong. A bool must come back as a bool, not as 1 or -1.
        QTest::newRow("Yes as -1") << QVariant(-1) << QVariant(qlonglong(-1));
        QTest::newRow("Yes as bool") << QVariant(true) << QVariant(true);
        QTest::newRow("No as bool") << QVariant(false) << QVariant(false);
        QTest::newRow("largest integer") << QVariant(largest) << QVariant(largest);
        QTest::newRow("real") << QVariant(0.1) << QVariant(0.1);
        QTest::newRow("whole real") << QVariant(7.0) << QVariant(7.0);
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
        QTest::newRow("time") << QVariant(QTime(0, 0, 0, 1)) << QVariant(QTime(0, 0, 0, 1));
        QTest::newRow("local date-time") << QVariant(local) << QVariant(local);
        QTest::newRow("UTC date-time") << QVariant(utc) << QVariant(utc);
        QTest::newRow("bytes") << QVariant(bytes) << QVariant(bytes);
    }
    void valuesComeBackExactly() {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        {
            // The first Journal is closed at the end of the block, and a second one on the same
            // file reads the values back, so what is checked is what the file holds.
            Journal journal(journalFile());
            const qint64 run = journal.beginRun(QStringLiteral("LoTW download"), "Home");
            // value goes into the key and the old value, and expected goes into the new value. All
            // three must read back as expected, so conversions such as int to qlonglong are
            // checked twice.
            QList<JournalChange> changes{fieldChange(QStringLiteral("Log_Main"), value,
                                                     QStringLiteral("Grid"), value, expected)};
            journal.record(run, changes);
        }
        Journal reopened(journalFile());
        const QList<JournalChange> back = reopened.changesOf(reopened.runs().first().id);
        QCOMPARE(back.size(), 1);
        for (const QVariant& read : {back[0].key, back[0].oldValue, back[0].newValue}) {
            QCOMPARE(IsNullValue(read), IsNullValue(expected));
            if (IsNullValue(expected))
                continue;
            // Type names are compared too, since QVariant equality also holds across numeric types
            // such as int and qlonglong.
            QCOMPARE(QByteArray(read.typeName()), QByteArray(expected.typeName()));
            QCOMPARE(read, expected);
            // A local and a UTC date-time for the same instant compare equal, so the time spec is
            // checked on its own.
            if (expected.typeId() == QMetaType::QDateTime)
                QCOMPARE(read.toDateTime().timeSpec(), expected.toDateTime().timeSpec());
        }
    }

    // What decides whether a field still holds a run's value, whichever way it was read.
    void sameLogValue_data() {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
        // -1 and true are the same Yes, and 0 and false the same No, whatever integer width was
        // read.
        QTest::newRow("Yes as -1 and as bool") << QVariant(qlonglong(-1)) << QVariant(true) << true;
        QTest::newRow("No as 0 and as bool") << QVariant(0) << QVariant(false) << true;
        QTest::newRow("Yes and No") << QVariant(-1) << QVariant(false) << false;
        QTest::newRow("integer and real") << QVariant(7) << QVariant(7.0) << true;
        QTest::newRow("int and long") << QVariant(-1) << QVariant(qlonglong(-1)) << true;
        // Numbers compare by value even when one side is text, so 7.0 matches the text 7. A word
        // that is no number never matches 0.
        QTest::newRow("a number SQLite made text") << QVariant(7.0) << QVariant("7") << true;
        QTest::newRow("reals apart") << QVariant(0.1) << QVariant(0.1000000001) << false;
        // Text is compared with case, so a field changed only in case counts as changed.
        QTest::newRow("case counts") << QVariant("FN31") << QVariant("fn31") << false;
        // NULL matches only NULL, typed or not; an empty text and 0 both differ from it.
        QTest::newRow("NULL and empty text") << QVariant() << QVariant("") << false;
        QTest::newRow("NULL and typed NULL")
            << QVariant() << QVariant(QMetaType::fromType<QString>()) << true;
        QTest::newRow("NULL and zero") << QVariant() << QVariant(0) << false;
        QTest::newRow("text and non-number")
            << QVariant(0) << QVariant(QStringLiteral("zero")) << false;
        const QDateTime t(QDate(2024, 1, 5), QTime(10, 0));
        QTest::newRow("same date-time") << QVariant(t) << QVariant(t) << true;
        QTest::newRow("date-times apart") << QVariant(t) << QVariant(t.addSecs(1)) << false;
    }
    void sameLogValue() {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, same);
        // Both orders are checked, so the comparison must give the same answer either way round.
        QCOMPARE(SameLogValue(a, b), same);
        QCOMPARE(SameLogValue(b, a), same);
    }

    // Runs and their changes, counted, ended and undone, as another connection reads them.
    void runsAndChangesRoundTrip() {
        qint64 first = 0;
        qint64 undo = 0;
        // Several fields of one QSO, as one write makes them, the same QSO again after another.
        QList<JournalChange> recorded{
            fieldChange(QStringLiteral("Log_Main"), 7, QStringLiteral("LoTWRec"), 0, -1),
            fieldChange(QStringLiteral("Log_Portable"), 3, QStringLiteral("Grid"), QVariant(),
                        QStringLiteral("FN31")),
            fieldChange(QStringLiteral("Log_Portable"), 3, QStringLiteral("State"),
                        QStringLiteral(""), QStringLiteral("MA")),
            fieldChange(QStringLiteral("Log_Portable"), 3, QStringLiteral("LoTWRec"), false, true),
            sinceDateChange(QStringLiteral("LotWDate_Date"), QStringLiteral("45658"),
                            QStringLiteral("46174")),
            fieldChange(QStringLiteral("Log_Portable"), 3, QStringLiteral("IOTA"), QVariant(),
                        QStringLiteral("NA-001"))};
        // Only the first change is MarkedSent; each kind must come back as it was recorded.
        recorded[0].kind = ChangeKind::MarkedSent;
        {
            Journal journal(journalFile());
            first = journal.beginRun(QStringLiteral("LoTW download"), QStringLiteral("Home"));
            journal.record(first, recorded);
            // settle takes the applied ids first and the not-applied ids second. The ids were set
            // on the recorded list by record.
            journal.settle({{recorded[0].id, recorded[2].id, recorded[4].id, recorded[5].id},
                            {recorded[1].id, recorded[3].id}});
            // Five seconds pass before finishRun, so the run ends at 12:00:05. A minute later the
            // undo run starts.
            clock_.utc = clock_.utc.addSecs(5);
            journal.finishRun(first, RunOutcome::Completed, QStringLiteral("Confirmed: 2 QSO"));
            clock_.utc = clock_.utc.addSecs(60);
            // Passing first as the third argument makes this an undo run, so first reports it in
            // undoneBy.
            undo = journal.beginRun(QStringLiteral("Undo"), QStringLiteral("Home"), first);
        }

        Journal reopened(journalFile());
        const QList<JournalRun> runs = reopened.runs();
        // runs() lists the newest run first.
        QCOMPARE(idsOf(runs), (QList<qint64>{undo, first}));
        const JournalRun& done = runs[1];
        QCOMPARE(done.workflow, QStringLiteral("LoTW download"));
        QCOMPARE(done.logSet, QStringLiteral("Home"));
        QCOMPARE(done.startedUtc, QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC));
        QCOMPARE(done.endedUtc, QDateTime(QDate(2026, 6, 1), QTime(12, 0, 5), Qt::UTC));
        QCOMPARE(done.outcome, RunOutcome::Completed);
        QCOMPARE(done.detail, QStringLiteral("Confirmed: 2 QSO"));
        // The counts come from the stored changes: six recorded, four applied, two not applied,
        // none left pending.
        QCOMPARE(done.changes, 6);
        QCOMPARE(done.applied, 4);
        QCOMPARE(done.notApplied, 2);
        QCOMPARE(done.undoneBy, undo);
        QCOMPARE(runs[0].undoes, first);
        QCOMPARE(runs[0].outcome, RunOutcome::Running);
        QVERIFY(!runs[0].endedUtc.isValid());

        const QList<JournalChange> back = reopened.changesOf(first);
        // Each change must come back with the same text, in recorded order and with the same ids.
        QCOMPARE(shown(back), shown(recorded));
        QCOMPARE(idsOf(back), idsOf(recorded));
        const QList<qint64> ids = idsOf(back);
        QCOMPARE(QSet<qint64>(ids.cbegin(), ids.cend()).size(), back.size());
        // The bool new value of the fourth change must still be a bool after the round trip.
        QCOMPARE(back[3].newValue.typeId(), QMetaType::Bool);
        const QList<ChangeState> states{ChangeState::Applied, ChangeState::NotApplied,
                                        ChangeState::Applied, ChangeState::NotApplied,
                                        ChangeState::Applied, ChangeState::Applied};
        for (qsizetype i = 0; i < back.size(); ++i) {
            QCOMPARE(back[i].kind, recorded[i].kind);
            QCOMPARE(back[i].state, states[i]);
            QCOMPARE(back[i].runId, first);
            // Pointers to members walk the four QSO identity texts of each change.
            for (const auto& text : {&JournalChange::callsign, &JournalChange::qsoDate,
                                     &JournalChange::band, &JournalChange::mode})
                QCOMPARE(back[i].*text, recorded[i].*text);
        }
    }

    // Changes are committed as pending before the log is touched; their fate follows, in the
    // same transaction as the next batch or on its own. A batch goes in whole or not at all.
    void changesAreWrittenAhead() {
        Journal journal(journalFile());
        // A second Journal on the same file stands for another connection, which sees only what
        // the first has committed.
        Journal reader(journalFile());
        const qint64 run = journal.beginRun(QStringLiteral("eQSL download"), "Home");
        QList<JournalChange> batch1{fieldChange("Log_Main", 1, "QSLReceQSLcc", 0, -1),
                                    fieldChange("Log_Main", 2, "QSLReceQSLcc", 0, -1)};
        journal.record(run, batch1);
        QCOMPARE(reader.changesOf(run).size(), 2);
        QCOMPARE(reader.changesOf(run)[0].state, ChangeState::Pending);

        QList<JournalChange> batch2{fieldChange("Log_Main", 3, "QSLReceQSLcc", 0, -1)};
        // The third argument settles batch1 in the same transaction that records batch2: the first
        // id applied, the second not applied.
        journal.record(run, batch2, {{batch1[0].id}, {batch1[1].id}});
        QList<ChangeState> states;
        for (const JournalChange& change : reader.changesOf(run))
            states << change.state;
        QCOMPARE(states, (QList<ChangeState>{ChangeState::Applied, ChangeState::NotApplied,
                                             ChangeState::Pending}));

        // A value the journal cannot keep fails the whole batch and the fate given with it.
        QList<JournalChange> refused{
            fieldChange("Log_Main", 4, "QSLReceQSLcc", 0, -1),
            fieldChange("Log_Main", 5, "Grid", QVariant(), QVariant(QVariantList{1, 2}))};
        const QString message = ErrorOf([&] {
            journal.record(run, refused, {{batch2[0].id}, {}});
        });
        QVERIFY2(message.contains(QLatin1String("cannot keep")), qPrintable(message));
        QCOMPARE(reader.changesOf(run).size(), 3);
        QCOMPARE(reader.changesOf(run)[2].state, ChangeState::Pending);
        // The failed batch's first change got no id, even though it alone could have been stored.
        QCOMPARE(refused[0].id, 0);

        // The program ended in the middle of the run: it stays open, counted as it stands.
        const std::optional<JournalRun> interrupted = reader.run(run);
        QVERIFY(interrupted);
        QCOMPARE(interrupted->outcome, RunOutcome::Running);
        // Counts of a run that never ended: three recorded, one applied, one not applied, one
        // still pending.
        QCOMPARE(interrupted->changes, 3);
        QCOMPARE(interrupted->applied, 1);
        QCOMPARE(interrupted->notApplied, 1);

        // A run that has ended takes no more changes.
        journal.finishRun(run, RunOutcome::Failed, QStringLiteral("The log database is locked"));
        QList<JournalChange> late{fieldChange("Log_Main", 6, "QSLReceQSLcc", 0, -1)};
        // record after finishRun throws, and the run keeps its three changes.
        QVERIFY(!ErrorOf([&] { journal.record(run, late); }).isEmpty());
        QCOMPARE(reader.changesOf(run).size(), 3);
    }

    // The newest 200 runs and every run of the last year stay, whichever are more; the newest
    // run always stays, and so does a run whose upload LoTW has not yet confirmed.
    void trimming_data() {
        QTest::addColumn<int>("oldRuns");    // started 400 days ago
        QTest::addColumn<int>("recentRuns"); // then runs started 10 days ago
        QTest::addColumn<int>("uploadIn");   // the run holding a LoTW upload, or 0
        QTest::addColumn<bool>("uploadVerified");
        QTest::addColumn<QList<qint64>>("kept");
        // All 250 runs are 400 days old, so none lies in the last year, and the newest 200, ids 51
        // to 250, stay.
        QTest::newRow("only old runs: the newest 200") << 250 << 0 << 0 << false << range(51, 250);
        // 50 old and 250 recent runs: the year holds 250, more than 200, so ids 51 to 300 stay,
        // all of them recent.
        QTest::newRow("the year holds more") << 50 << 250 << 0 << false << range(51, 300);
        // 230 old and 20 recent runs: the year holds only 20, so the newest 200, ids 51 to 250,
        // stay, 180 of them old.
        QTest::newRow("the newest 200 hold more") << 230 << 20 << 0 << false << range(51, 250);
        // A single run 730 days old stays because it is the newest run.
        QTest::newRow("the only run, two years old") << 1 << 0 << 0 << false << range(1, 1);
        // Run 10 holds an upload with no QSO found yet, so it stays beside the newest 200.
        QTest::newRow("unverified upload stays")
            << 250 << 0 << 10 << false << QList<qint64>{10} + range(51, 250);
        QTest::newRow("verified upload goes") << 250 << 0 << 10 << true << range(51, 250);
    }
    void trimming() {
        QFETCH(int, oldRuns);
        QFETCH(int, recentRuns);
        QFETCH(int, uploadIn);
        QFETCH(bool, uploadVerified);
        QFETCH(QList<qint64>, kept);
        const QDateTime now = clock_.utc;
        Journal journal(journalFile());
        LotwUploadRecords uploads(journal);
        for (int i = 1; i <= oldRuns + recentRuns; ++i) {
            const bool old = i <= oldRuns;
            // Each run starts i seconds after its base day, so start times rise with the ids 1, 2,
            // 3 that a fresh journal gives out.
            clock_.utc = now.addDays(old ? (oldRuns == 1 ? -730 : -400) : -10).addSecs(i);
            const qint64 run = journal.beginRun(QStringLiteral("LoTW upload"), "Home");
            QList<JournalChange> changes{fieldChange("Log_Main", i, "LOTWSent", 0, -1)};
            journal.record(run, changes);
            // Only the run whose id equals uploadIn gets an upload of one QSO. In the verified
            // rows that QSO is marked found at once.
            if (run == uploadIn) {
                LotwUploadRecord upload{
                    0,
                    run,
                    clock_.utc,
                    "Home",
                    "n0call",
                    {UploadedQso{0, "Log_Main", i, "DL1ABC", "20M", "FT8", "20240301", "1200", {}}}};
                uploads.record(upload);
                if (uploadVerified)
                    uploads.markFound({upload.qsos[0].id}, clock_.utc);
            }
        }
        clock_.utc = now;
        // Ages are measured from the clock put back to the present.
        journal.trim();

        QList<qint64> left = idsOf(journal.runs());
        // runs() is newest first, so it is reversed to compare with the ascending kept list.
        std::reverse(left.begin(), left.end());
        QCOMPARE(left, kept);
        // A trimmed run leaves nothing behind; a kept one keeps its changes.
        const qint64 gone = kept.first() == 1 ? 0 : kept.first() - 1;
        if (gone > 0)
            QVERIFY(journal.changesOf(gone).isEmpty());
        QCOMPARE(journal.changesOf(kept.last()).size(), 1);
        QCOMPARE(uploads.unverified("n0call").size(), uploadIn && !uploadVerified ? 1 : 0);
        if (uploadIn && uploadVerified) {
            SqliteConnection raw(journalFile());
            // Trimming the run of a verified upload also removes its rows from upload_qsos.
            QCOMPARE(raw.scalar("SELECT COUNT(*) FROM upload_qsos").toInt(), 0);
        }
    }

    // A journal that cannot be used stops the run before it starts, says which file and what to
    // do, and leaves the file as it was; once the fault is gone, the next run starts.
    void badJournal_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("garbage") << "garbage"
                                 << "is not a journal of this program";
        QTest::newRow("another SQLite database") << "other"
                                                 << "is not a journal of this program";
        QTest::newRow("newer version") << "newer"
                                       << "was written by a newer version";
        QTest::newRow("damaged behind the header") << "damaged"
                                                   << "is damaged";
        QTest::newRow("locked by another writer") << "locked"
                                                  << "is in use by another program";
        QTest::newRow("read-only file") << "read-only file"
                                        << "cannot be written";
        QTest::newRow("read-only folder") << "read-only folder"
                                          << "cannot be written";
        QTest::newRow("folder cannot be made") << "no folder"
                                               << "cannot be created";
    }
    void badJournal() {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        QString file = journalFile();
        const QString wal = file + QStringLiteral("-wal");
        std::unique_ptr<SqliteConnection> other;
        if (fault == QLatin1String("garbage")) {
            QFile garbage(file);
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write("\x00\x01 this is no database at all, just bytes \xff\xfe", 45);
        } else if (fault == QLatin1String("no folder")) {
            QFile blocking(dir_->path() + QStringLiteral("/blocked"));
            QVERIFY(blocking.open(QIODevice::WriteOnly));
            // A plain file named blocked stands where the journal's folder should be, so the
            // folder cannot be made.
            file = blocking.fileName() + QStringLiteral("/journal.sqlite");
        } else if (fault == QLatin1String("other")) {
            // A valid SQLite file whose runs table is not the journal's.
            SqliteConnection(file).run(QStringLiteral("CREATE TABLE runs (name TEXT)"));
        } else {
            // The remaining faults start from a real journal file made by open().
            Journal(file).open();
            if (fault == QLatin1String("newer")) {
                // A user_version of 2 marks the file as written by a newer version.
                SqliteConnection(file).run(QStringLiteral("PRAGMA user_version = 2"));
            } else if (fault == QLatin1String("damaged")) {
                QFile damaged(file);
                QVERIFY(damaged.open(QIODevice::ReadWrite));
                // Bytes from offset 16 on are overwritten, leaving SQLite's 16-byte header string
                // in place.
                QVERIFY(damaged.seek(16));
                damaged.write(QByteArray(4096, '\xa5'));
            } else if (fault == QLatin1String("locked")) {
                other = std::make_unique<SqliteConnection>(file);
                // BEGIN IMMEDIATE takes the write lock on the other connection and holds it until
                // other is reset.
                other->run(QStringLiteral("BEGIN IMMEDIATE"));
            } else {
                // The file mode stops other users; for root, so does a log of writes that cannot
                // be made.
                QVERIFY(QDir().mkpath(wal));
                // Owner read and execute only: either the journal file or its folder becomes
                // read-only.
                QFile::setPermissions(fault == QLatin1String("read-only file") ? file
                                                                               : dir_->path(),
                                      QFile::ReadOwner | QFile::ExeOwner);
            }
        }
        // The contents are taken before the failed start, to show that the attempt leaves the file
        // as it was.
        const QByteArray before = bytesOf(file);

        Journal journal(file);
        const QString message =
            ErrorOf([&] { journal.beginRun(QStringLiteral("LoTW download"), "Home"); });
        QVERIFY2(message.contains(file), qPrintable(message));
        QVERIFY2(message.contains(said), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("The run did not start")), qPrintable(message));
        if (fault != QLatin1String("locked"))
            QCOMPARE(bytesOf(file), before);

        // The fault put right, the same journal object starts the run.
        other.reset();
        QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QDir(wal).removeRecursively();
        if (fault == QLatin1String("no folder")) {
            QVERIFY(QFile::remove(dir_->path() + QStringLiteral("/blocked")));
        } else if (fault != QLatin1String("locked") && !fault.startsWith(QLatin1String("read"))) {
            for (const QString& suffix :
                 {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(file + suffix);
        }
        // The same Journal object that failed before must now start a run.
        QVERIFY(journal.beginRun(QStringLiteral("LoTW download"), "Home") > 0);
    }

    // The uploads of an account that LoTW has not yet confirmed whole, oldest first, each with
    // all its QSOs; the account in any case.
    void unverifiedUploads() {
        Journal journal(journalFile());
        LotwUploadRecords uploads(journal);
        const qint64 run = journal.beginRun(QStringLiteral("LoTW upload"), "Home");
        const QDateTime at(QDate(2026, 5, 30), QTime(10, 2), Qt::UTC);
        // Records an upload of the given number of QSOs with keys from 100 up, and returns the
        // record with the ids that record gave it.
        const auto upload = [&](const QDateTime& when, const QString& account, int qsos) {
            LotwUploadRecord record{0, run, when, "Home", account, {}};
            for (int i = 0; i < qsos; ++i)
                record.qsos << UploadedQso{0,          "Log_Main", qlonglong(100 + i),
                                           "DL1ABC",   "20M",      "FT8",
                                           "20260530", "0959",     {}};
            uploads.record(record);
            return record;
        };
        // The uploads are recorded out of time order, and the account is written in different
        // cases.
        const LotwUploadRecord later = upload(at.addDays(1), "N0CALL", 2);
        const LotwUploadRecord earlier = upload(at, "n0call", 3);
        upload(at.addDays(-1), "W1AW", 1);

        // The account matches without regard to case, so N0call finds both n0call uploads, oldest
        // first, but not the W1AW one.
        QList<LotwUploadRecord> open = uploads.unverified(QStringLiteral("N0call"));
        QCOMPARE(open.size(), 2);
        QCOMPARE(open[0].id, earlier.id);
        QCOMPARE(open[0].uploadedUtc, at);
        QCOMPARE(open[0].qsos.size(), 3);
        const UploadedQso& qso = open[0].qsos[0];
        QCOMPARE(qso.key, QVariant(qlonglong(100)));
        QCOMPARE(
            QStringList({qso.table, qso.callsign, qso.band, qso.mode, qso.qsoDate, qso.qsoTime}),
            QStringList({"Log_Main", "DL1ABC", "20M", "FT8", "20260530", "0959"}));
        QCOMPARE(open[1].id, later.id);

        // Found in part: still listed, with what was found; found whole: no longer listed.
        const QDateTime found = at.addSecs(3600);
        // Two of the three QSOs are found; the upload stays listed with their found times.
        uploads.markFound({earlier.qsos[0].id, earlier.qsos[1].id}, found);
        open = uploads.unverified(QStringLiteral("n0call"));
        QCOMPARE(open[0].id, earlier.id);
        QCOMPARE(open[0].qsos[0].foundUtc, found);
        QVERIFY(!open[0].qsos[2].foundUtc.isValid());
        QVERIFY(!open[0].verified());
        // The third QSO is found and the first found again, so the upload is whole and drops out
        // of the list.
        uploads.markFound({earlier.qsos[2].id, earlier.qsos[0].id}, found.addSecs(60));
        open = uploads.unverified(QStringLiteral("n0call"));
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].id, later.id);
    }

    // Undo puts back what still holds the run's value and lists the rest, against a real log
    // read through each driver.
    void undoPlan_data() {
        QTest::addColumn<QString>("driver");
        QTest::newRow("QSQLITE") << QStringLiteral("QSQLITE");
        QTest::newRow("QODBC") << QStringLiteral("QODBC");
    }
    void undoPlan() {
        QFETCH(QString, driver);
        TestProfile profile(0);
        const QString logFile = profile.profile().databaseFile;
        SqliteConnection log(logFile);
        // Inserts a QSO with fixed identity texts and the given Grid and State, with a null grid
        // bound as NULL, and gives back the new row's ID.
        const auto insert = [&](const QString& table, const QString& grid, const QVariant& state) {
            return log
                .run(QStringLiteral("INSERT INTO [%1] (Callsign, QSODate, DigiBand, QSOMode, "
                                    "Grid, State) VALUES ('DL1ABC', '2024-03-01', 14, 'FT8', ?, "
                                    "?)")
                         .arg(table),
                     {grid.isNull() ? QVariant() : grid, state})
                .lastInsertId()
                .toLongLong();
        };
        // Log_Old is made before the inserts below, so none of them is copied into it.
        log.run(QStringLiteral("CREATE TABLE Log_Old AS SELECT * FROM Log_Main"));
        const qlonglong confirmed = insert("Log_Main", {}, QStringLiteral(""));
        const qlonglong sent = insert("Log_Main", "JO01", {});
        const qlonglong twice = insert("Log_Main", "JO01", {});
        const qlonglong editedSince = insert("Log_Main", "FN20", {});
        const qlonglong neverWritten = insert("Log_Main", "FN20", {});
        const qlonglong refused = insert("Log_Main", "FN20", {});
        const qlonglong portable = insert("Log_Portable", "AA00", {});
        const qlonglong deleted = insert("Log_Portable", "AA00", {});
        const qlonglong inOldLog = insert("Log_Old", "AA00", {});
        HostSettings registry(lotwKey);
        const QString stamp = QStringLiteral("2026-06-01 12:00:00");

        // The run as the program would have written it: each change journaled, then posted.
        QList<JournalChange> changes{
            fieldChange("Log_Main", confirmed, "LoTWRec", qlonglong(0), -1),
            fieldChange("Log_Main", confirmed, "LoTWRecDate", QVariant(), stamp),
            fieldChange("Log_Main", confirmed, "Grid", QVariant(), QStringLiteral("FN31")),
            fieldChange("Log_Main", confirmed, "State", QStringLiteral(""), "NY"),
            fieldChange("Log_Main", sent, "LOTWSent", qlonglong(0), -1),
            fieldChange("Log_Main", twice, "Grid", "JO01", "JO02"),
            fieldChange("Log_Main", twice, "Grid", "JO02", "JO03"),
            fieldChange("Log_Main", editedSince, "Grid", "FN20", "FN31"),
            fieldChange("Log_Main", neverWritten, "LoTWRec", qlonglong(0), -1),
            fieldChange("Log_Main", refused, "Grid", "FN20", "FN31"),
            fieldChange("Log_Portable", portable, "LoTWRec", qlonglong(0), -1),
            fieldChange("Log_Portable", portable, "State4", QVariant(), "Kings"),
            fieldChange("Log_Portable", deleted, "LoTWRec", qlonglong(0), -1),
            fieldChange("Log_Old", inOldLog, "LoTWRec", qlonglong(0), -1),
            sinceDateChange("LotWDate_Date", "45658", "46174"),
            sinceDateChange("eQSLDate_Date", "45658", "46174")};
        // The LOTWSent change is journaled as MarkedSent, but the plan must give its undo back as
        // a plain RowField write.
        changes[4].kind = ChangeKind::MarkedSent;
        Journal journal(journalFile());
        const qint64 run = journal.beginRun(QStringLiteral("LoTW download"), "Home");
        journal.record(run, changes);
        SettledChanges settled;
        for (const JournalChange& change : changes) {
            // The program ended before this one reached the log.
            if (change.key == neverWritten)
                continue;
            if (change.key == refused) {
                settled.notApplied << change.id;
                continue;
            }
            settled.applied << change.id;
            if (change.kind == ChangeKind::SinceDate)
                registry.writeString(change.field, change.newValue.toString());
            else
                log.run(QStringLiteral("UPDATE [%1] SET [%2] = ? WHERE ID = ?")
                            .arg(change.table, change.field),
                        {change.newValue, change.key});
        }
        journal.settle(settled);
        journal.finishRun(run, RunOutcome::Completed);

        // Since then the host logger changed a QSO, wrote the field refused in the run, deleted
        // one QSO, a log and a field, and the eQSL since date moved again.
        log.run(QStringLiteral("UPDATE Log_Main SET Grid = 'FN42' WHERE ID IN (?, ?)"),
                {editedSince, refused});
        log.run(QStringLiteral("DELETE FROM Log_Portable WHERE ID = ?"), {deleted});
        log.run(QStringLiteral("DROP TABLE Log_Old"));
        log.run(QStringLiteral("ALTER TABLE Log_Portable DROP COLUMN State4"));
        registry.writeString(QStringLiteral("eQSLDate_Date"), QStringLiteral("46180"));

        // A connection name from a fresh UUID keeps this database apart from others open in the
        // process.
        LogDatabase database(QUuid::createUuid().toString());
        if (driver == QLatin1String("QSQLITE"))
            database.openFile(logFile);
        else
            database.openOdbc(QStringLiteral("Driver=SQLite3;Database=") + OutsidePath(logFile));
        // PlanUndo sorts the run's changes. toWrite holds fields that still have the run's new
        // value, alreadyDone those back at the old value, changedSince those holding neither, and
        // cannotWrite those whose table, QSO or field is gone. Changes settled as not applied are
        // left out, and the two Grid changes of twice become one write from the last new value
        // back to the first old value.
        const UndoPlan plan = PlanUndo(journal, run, database);

        const QString c = QString::number(confirmed);
        QCOMPARE(shown(plan.changes.toWrite),
                 QStringList({"Log_Main " + c + " LoTWRec: -1 -> 0",
                              "Log_Main " + c + " LoTWRecDate: '" + stamp + "' -> NULL",
                              "Log_Main " + c + " Grid: 'FN31' -> NULL",
                              "Log_Main " + c + " State: 'NY' -> ''",
                              QStringLiteral("Log_Main %1 LOTWSent: -1 -> 0").arg(sent),
                              QStringLiteral("Log_Main %1 Grid: 'JO03' -> 'JO01'").arg(twice),
                              QStringLiteral("Log_Portable %1 LoTWRec: -1 -> 0").arg(portable),
                              lotwKey + "  LotWDate_Date: '46174' -> '45658'"}));
        QCOMPARE(plan.changes.toWrite[4].kind, ChangeKind::RowField);
        QCOMPARE(shown(plan.changes.alreadyDone),
                 QStringList({QStringLiteral("Log_Main %1 LoTWRec: -1 -> 0").arg(neverWritten)}));
        QCOMPARE(
            shown(plan.changes.changedSince),
            QStringList(
                {QStringLiteral("Log_Main %1 Grid: 'FN31' -> 'FN20' now 'FN42'").arg(editedSince),
                 lotwKey + "  eQSLDate_Date: '46174' -> '45658' now '46180'"}));
        QStringList gone;
        for (const PlannedChange& planned : plan.changes.cannotWrite)
            gone << shown(planned.change) + QStringLiteral(" gone: %1").arg(int(planned.gone));
        QCOMPARE(gone,
                 QStringList({QStringLiteral("Log_Portable %1 State4: 'Kings' -> NULL gone: %2")
                                  .arg(portable)
                                  .arg(int(GonePlace::Field)),
                              QStringLiteral("Log_Portable %1 LoTWRec: -1 -> 0 gone: %2")
                                  .arg(deleted)
                                  .arg(int(GonePlace::Qso)),
                              QStringLiteral("Log_Old %1 LoTWRec: -1 -> 0 gone: %2")
                                  .arg(inOldLog)
                                  .arg(int(GonePlace::Table))}));
        // Seven field writes across Log_Main and Log_Portable plus the LoTW since date make the
        // eight toWrite entries; changedSince counts 2 and cannotWrite 3.
        QCOMPARE(plan.confirmation(),
                 QStringLiteral("Put back 7 changes in 2 logs and the since date\n"
                                "Left as they are, changed since by the host logger or a later "
                                "run: 2\n"
                                "Cannot be put back, their log table, field or QSO is gone: 3"));

        // Asking for a run id that does not exist makes PlanUndo throw.
        QVERIFY(!ErrorOf([&] { PlanUndo(journal, run + 1, database); }).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
