// ReportMatcher against the plain search of every confirmation in every log: on two copies of
// one database both must change the same rows in the same way, in the same order, and count and
// list the same confirmations. Also: rows the host logger changes while a run is under way.
#include "LargeLogSet.h"
#include "LogFile.h"
#include "SearchEachRecord.h"
#include "TestProfile.h"

#include "adif/ReportMatcher.h"
#include "core/Error.h"
#include "hostlog/LogDatabase.h"

#include <QtTest>

#include <QSqlError>
#include <QSqlQuery>

using namespace qslsync;

namespace {

// The three logs of the "Home" set. The dumps compare these tables in this order.
const QStringList setTables{"Log_Main", "Log_Portable", "Log_Contest"};
// A fixed stamp, so both runs write identical LoTWRecDate values. rowsChangedDuringTheRun expects
// it back as 2025-02-03 18:40:11.
const QDateTime confirmedAt(QDate(2025, 2, 3), QTime(18, 40, 11), Qt::UTC);

// On failure, QVERIFY2 returns only from this helper, and the calling test goes on.
void run(QSqlDatabase db, const QString& statement, const QVariantList& values = {}) {
    QSqlQuery query(db);
    QVERIFY2(query.prepare(statement), qPrintable(query.lastError().text()));
    for (const QVariant& value : values)
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text() + " in " + statement));
}

// The workflows' row actions in short: mark the flag unless it is set, copy the grid.
RowAction markConfirmed(ReportForm form, const ReportQso& record, QStringList& handed) {
    const QString flag =
        form == ReportForm::Lotw ? QStringLiteral("LoTWRec") : QStringLiteral("QSLReceQSLcc");
    // The action holds references to record and handed, so both must outlive it. matchReport
    // refills that one record for each line, so the action always sees the current confirmation.
    return [flag, form, &record, &handed](QsoResult& row) {
        // Every row handed over is recorded as key:Callsign, including rows whose flag is already
        // set, so rows handed twice show up.
        handed << row.key().toString() + QLatin1Char(':') + row.text(QStringLiteral("Callsign"));
        // A set flag leaves the row untouched, keeping its earlier date, as row 2 in
        // rowsChangedDuringTheRun shows.
        if (row.boolean(flag))
            return;
        row.edit();
        row.setBoolean(flag, true);
        // Only LoTW writes a confirmation date and a non-empty grid. eQSL sets its flag alone.
        if (form == ReportForm::Lotw) {
            row.setDateTime(QStringLiteral("LoTWRecDate"), confirmedAt);
            if (!record.grid.isEmpty())
                row.setText(QStringLiteral("Grid"), record.grid);
        }
        row.post();
    };
}

// Everything the two matchers are compared on. rows is a text dump of the three logs after the
// run.
struct Outcome {
    int confirmed = 0;
    QStringList unmatched;
    QStringList handed;
    QStringList searchFailures;
    QString rows;
};

// Reads the report as the workflows do and matches it with the given matcher.
template <typename Matcher>
Outcome matchReport(LogDatabase& database, ReportForm form, const QStringList& lines) {
    Outcome outcome;
    // Search failures go to this callback instead of stopping the run, so both matchers' failures
    // can be compared in full.
    Matcher matcher(database, QStringLiteral("Home"), form,
                    [&](const QString& message) { outcome.searchFailures << message; });
    ReportQso record;
    const RowAction action = markConfirmed(form, record, outcome.handed);
    for (const QString& line : lines) {
        if (!ReadReportLine(form, record, line))
            continue;
        // Each record is normalised before matching, as in the workflows, so both matchers see the
        // same values.
        NormaliseReportQso(record, form);
        if (matcher.match(record, action))
            ++outcome.confirmed;
        else
            outcome.unmatched << UnmatchedLine(record);
        // Clearing matters because the same record object is read into for every line and is
        // referenced by the action.
        record.clear();
    }
    outcome.rows = LogFile(database.connection().databaseName()).dump(setTables);
    return outcome;
}

} // namespace

class TestMatchEquivalence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameResultsAsSearchingEachRecord_data() {
        QTest::addColumn<int>("formNumber");
        QTest::newRow("LoTW") << int(ReportForm::Lotw);
        QTest::newRow("eQSL") << int(ReportForm::Eqsl);
    }

    // 2,000 confirmations against three logs of 5,000 QSOs, and rows that test the edges of the
    // comparison: case, blanks, a date with a time, a band given as 3.5, the same QSO three
    // times in one log (one of them confirmed already), an empty call, a log that is missing.
    void sameResultsAsSearchingEachRecord() {
        QFETCH(int, formNumber);
        const auto form = ReportForm(formNumber);
        TestProfile profile(0);
        const QString first = profile.profile().databaseFile;
        QList<GeneratedQso> confirmations;
        {
            LogDatabase setup(QStringLiteral("setup"));
            setup.openFile(first);
            QSqlDatabase db = setup.connection();
            LargeLogSet logs;
            logs.fill(db, setTables, QStringLiteral("Home"), 5000);
            confirmations = logs.confirmations(2000);
            const QString insert = QStringLiteral("INSERT INTO [%1] (Callsign, QSODate, QSOTime, "
                                                  "DigiBand, QSOMode, LoTWRec, QSLReceQSLcc) "
                                                  "VALUES (?, ?, ?, ?, ?, ?, ?)");
            // The columns follow the insert statement. The middle K1DUP row, with -1 and -1, is
            // already confirmed by both services.
            const QVariantList edges[] = {
                {"k1low", "2024-05-01", "10:00:00", 14.0, "FT8", 0, 0},
                {"K1MOD", "2024-05-02", "10:00:00", 14.0, "ft8", 0, 0},
                {"K1SPC ", "2024-05-03", "10:00:00", 14.0, "FT8", 0, 0},
                {"K1TIM", "2024-05-04 00:00:00", "10:00:00", 14.0, "FT8", 0, 0},
                {"K1EIT", "2024-05-05", "10:00:00", 3.5, "CW", 0, 0},
                {"K1DUP", "2024-05-06", "10:00:00", 7.0, "CW", 0, 0},
                {"K1DUP", "2024-05-06", "11:00:00", 7.0, "CW", -1, -1},
                {"K1DUP", "2024-05-06", "12:00:00", 7.0, "CW", 0, 0},
                {"", "2024-05-07", "10:00:00", 14.0, "FT8", 0, 0},
            };
            for (const QVariantList& row : edges)
                run(db, insert.arg(QStringLiteral("Log_Portable")), row);
            // A fourth K1DUP row, in another log of the same set.
            run(db, insert.arg(QStringLiteral("Log_Contest")),
                {"K1DUP", "2024-05-06", "09:00:00", 7.0, "CW", 0, 0});
            // Only the LoTW run gets a set member whose table does not exist. Every confirmation's
            // search of it fails, so searchFailures must equal the confirmation count for LoTW and
            // be empty for eQSL.
            if (form == ReportForm::Lotw)
                run(db, QStringLiteral("INSERT INTO Aconfig (LogName, LogFileName, LogSet) VALUES "
                                       "('Ghost', 'Log_Ghost', 'Home')"));
            const auto edge = [](const char* call, QDate date, double mhz, const char* band,
                                 const char* mode) {
                return GeneratedQso{QString::fromLatin1(call),  date,
                                    QStringLiteral("10:00:00"), mhz,
                                    QString::fromLatin1(band),  QString::fromLatin1(mode)};
            };
            // Clean confirmations for the edge rows: capitals, no blanks, a plain date, 80M for
            // the DigiBand 3.5 row, and an empty call for the empty-call row.
            confirmations << edge("K1LOW", QDate(2024, 5, 1), 14, "20M", "FT8")
                          << edge("K1MOD", QDate(2024, 5, 2), 14, "20M", "FT8")
                          << edge("K1SPC", QDate(2024, 5, 3), 14, "20M", "FT8")
                          << edge("K1TIM", QDate(2024, 5, 4), 14, "20M", "FT8")
                          << edge("K1EIT", QDate(2024, 5, 5), 3.5, "80M", "CW")
                          << edge("K1DUP", QDate(2024, 5, 6), 7, "40M", "CW")
                          << edge("", QDate(2024, 5, 7), 14, "20M", "FT8");
        }
        // The setup fills one file, and the copy duplicates it, so each matcher runs on its own
        // identical database.
        const QString second = first + QStringLiteral(".copy");
        QVERIFY(QFile::copy(first, second));
        const QStringList lines = form == ReportForm::Lotw ? LargeLogSet::lotwLines(confirmations)
                                                           : LargeLogSet::eqslLines(confirmations);

        LogDatabase plainDb(QStringLiteral("plain"));
        plainDb.openFile(first);
        const Outcome plain = matchReport<SearchEachRecord>(plainDb, form, lines);
        LogDatabase indexedDb(QStringLiteral("indexed"));
        indexedDb.openFile(second);
        const Outcome indexed = matchReport<ReportMatcher>(indexedDb, form, lines);

        // The case is not trivial: many confirmations match, many do not, duplicates are met.
        QVERIFY2(plain.confirmed > 900 && plain.unmatched.size() > 900,
                 qPrintable(QString::number(plain.confirmed)));
        // A confirmation can hand more than one row to the action, so handed outgrows confirmed.
        QVERIFY(plain.handed.size() > plain.confirmed);
        QCOMPARE(indexed.confirmed, plain.confirmed);
        QCOMPARE(indexed.unmatched, plain.unmatched);
        QCOMPARE(indexed.handed, plain.handed);
        QCOMPARE(indexed.searchFailures, plain.searchFailures);
        QCOMPARE(indexed.searchFailures.size(),
                 form == ReportForm::Lotw ? int(confirmations.size()) : 0);
        QVERIFY(plain.rows.count(QLatin1Char('\n')) > 15000); // not two empty dumps
        QCOMPARE(indexed.rows, plain.rows);
    }

    // The host logger changes rows between the index's reading and the confirmations.
    void rowsChangedDuringTheRun() {
        TestProfile profile(0);
        LogDatabase database(QStringLiteral("changed"));
        database.openFile(profile.profile().databaseFile);
        QSqlDatabase db = database.connection();
        const QString insert = QStringLiteral("INSERT INTO Log_Main (ID, Callsign, QSODate, "
                                              "QSOTime, DigiBand, QSOMode) VALUES (?, ?, "
                                              "'2024-05-01', '10:00:00', 14, 'FT8')");
        for (const QVariantList& row : {QVariantList{1, "K1AAA"}, QVariantList{2, "K1BBB"},
                                        QVariantList{3, "K1CCC"}, QVariantList{4, "K1DDD"}})
            run(db, insert, row);

        // An empty callback, since no search failure is expected. Building the matcher reads
        // nothing; the first match does.
        ReportMatcher matcher(database, QStringLiteral("Home"), ReportForm::Lotw, {});
        ReportQso record;
        record.band = QStringLiteral("14");
        record.bandKnown = true;
        record.qsoDate = QDate(2024, 5, 1);
        record.mode = QStringLiteral("FT8");
        QStringList handed;
        const RowAction action = markConfirmed(ReportForm::Lotw, record, handed);
        record.call = QStringLiteral("K1AAA");
        QVERIFY(matcher.match(record, action)); // the index is read here

        // Confirmed in the host logger meanwhile, call corrected, deleted.
        run(db, QStringLiteral("UPDATE Log_Main SET LoTWRec = -1, LoTWRecDate = "
                               "'2024-06-01 08:00:00' WHERE ID = 2"));
        run(db, QStringLiteral("UPDATE Log_Main SET Callsign = 'K1XXX' WHERE ID = 3"));
        run(db, QStringLiteral("DELETE FROM Log_Main WHERE ID = 4"));

        // Each lookup must see the rows as they are now. Row 2 still matches but is already
        // flagged, so it is handed and left as the host logger wrote it. Rows 3 and 4 no longer
        // match.
        record.call = QStringLiteral("K1BBB");
        QVERIFY(matcher.match(record, action));
        record.call = QStringLiteral("K1CCC");
        QVERIFY(!matcher.match(record, action));
        record.call = QStringLiteral("K1DDD");
        QVERIFY(!matcher.match(record, action));

        // Only rows 1 and 2 reached the action.
        QCOMPARE(handed, (QStringList{"1:K1AAA", "2:K1BBB"}));
        QSqlQuery query(db);
        QVERIFY(query.exec(
            QStringLiteral("SELECT ID, Callsign, LoTWRec, LoTWRecDate FROM Log_Main ORDER BY ID")));
        QStringList rows;
        while (query.next())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(query.value(0).toString(), query.value(1).toString(),
                             query.value(2).toString(), query.value(3).toString());
        // Row 1 has the fixed confirmedAt stamp and row 2 the host logger's date. Row 3 keeps its
        // stored LoTWRec of 0 and an empty date.
        QCOMPARE(rows, (QStringList{"1 K1AAA -1 2025-02-03 18:40:11",
                                    "2 K1BBB -1 2024-06-01 08:00:00", "3 K1XXX 0 "}));
    }
};

QTEST_GUILESS_MAIN(TestMatchEquivalence)
#include "tst_matchequivalence.moc"
