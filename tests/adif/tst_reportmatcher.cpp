/*
 * Tests ReportMatcher against the host-log database of a demo profile. MatchFixture opens that
 * database, inserts QSO rows and log-set entries, builds matchers whose search failures it
 * collects, and reads back which rows carry a flag as "table:time" strings. Each test writes its
 * QSOs, calls match with a confirmation from confirmation() and a row action, usually setFlag,
 * then compares the flagged rows and the failures. The rows expect the LoTW form to act on every
 * matching row in the set's logs and the eQSL form only on the first matching row of each log. A
 * failing search is expected to be reported and skipped under LoTW but to throw under eQSL.
 */
#include "TestProfile.h"

#include "adif/ReportMatcher.h"
#include "core/Error.h"
#include "core/TextFiles.h"
#include "hostlog/LogDatabase.h"

#include <QtTest>

#include <QSqlError>
#include <QSqlQuery>

using namespace qslsync;

namespace {

// The demo profile's log set "Home" holds Log_Main and Log_Portable; "Contest" Log_Contest.
// Its logs start empty here, and each test writes the QSOs it needs.
class MatchFixture {
public:
    // The body runs only after every member is built, so profile_ exists before its install path
    // is opened, even though database is declared ahead of it.
    MatchFixture() : profile_(0) { database.openHostDatabase(profile_.installPath()); }

    // Only the table name goes into the statement text, and every value is bound. QSOBand is
    // written empty, so any match in these tests comes from DigiBand in MHz; for example, 14
    // matches the confirmation's band "14".
    void addQso(const QString& table, const QString& call, const QString& date, const QString& time,
                double digiBand, const QString& mode) {
        QSqlQuery query(database.connection());
        // QVERIFY inside a void helper returns from the helper alone. The failure is recorded, but
        // the calling test carries on to its later steps.
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO [%1] (Callsign, QSODate, QSOTime, "
                                             "DigiBand, QSOBand, QSOMode) VALUES (?, ?, ?, ?, "
                                             "'', ?)")
                                  .arg(table)));
        // The bind order follows the column list: call, date, time, band in MHz, mode.
        for (const QVariant& value : QVariantList{call, date, time, digiBand, mode})
            query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }

    // Adds an Aconfig row that puts logName and its table into logSet. This lets a test point a
    // set at a table that was never created.
    void addLogToSet(const QString& logName, const QString& table, const QString& logSet) {
        QSqlQuery query(database.connection());
        QVERIFY(query.prepare(
            QStringLiteral("INSERT INTO Aconfig (LogName, LogFileName, LogSet) VALUES (?, ?, ?)")));
        for (const QString& value : {logName, table, logSet})
            query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }

    // "table:time" of every QSO whose flag is set, in table and time order.
    QStringList flagged(const QString& flag) {
        QStringList result;
        for (const QString& table : profile_.profile().logTables) {
            QSqlQuery query(database.connection());
            // The flag is pasted in as a column name, so a field the table lacks makes the query
            // fail. That failure comes back as a one-entry list, so the comparison prints the
            // error instead of passing on an empty list.
            if (!query.exec(QStringLiteral("SELECT QSOTime FROM [%1] WHERE %2 <> 0 ORDER BY "
                                           "QSOTime")
                                .arg(table, flag)))
                return {QStringLiteral("query failed: ") + query.lastError().text()};
            while (query.next())
                result << table + QLatin1Char(':') + query.value(0).toString();
        }
        return result;
    }

    // The returned action edits the row, sets the boolean field and posts it. When the field does
    // not exist, match is expected to throw Error, as rowActionErrorEndsTheRun shows.
    static RowAction setFlag(const QString& flag) {
        return [flag](QsoResult& row) {
            row.edit();
            row.setBoolean(flag, true);
            row.post();
        };
    }

    // The time is always 12:00, while the logged QSOs are at other times such as 18:15 and still
    // match, so time plays no part in the matching these tests expect.
    static ReportQso confirmation(const QString& call, const QString& bandMhz, QDate date,
                                  const QString& mode) {
        ReportQso record;
        record.call = call;
        record.band = bandMhz;
        record.bandKnown = true;
        record.qsoDate = date;
        record.mode = mode;
        record.timeOn = QStringLiteral("12:00");
        return record;
    }

    LogDatabase database{QStringLiteral("matcher-test")};
    // Messages passed to the matcher's failure callback. Every test expects this to stay empty
    // except for the LoTW search over a missing table.
    QStringList searchFailures;

    // The callback captures this, so a matcher must not be used after its fixture is gone.
    ReportMatcher matcher(const QString& logSet, ReportForm form) {
        return ReportMatcher(database, logSet, form,
                             [this](const QString& message) { searchFailures << message; });
    }

private:
    TestProfile profile_;
};

// The same day as the "2026-03-01" text that addQso writes.
const QDate day(2026, 3, 1);

} // namespace

class TestReportMatcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A QSO logged twice at different times, and once more in the set's other log.
    void sameQsoAtDifferentTimes_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QStringList>("changed");

        // flagged lists rows in table and time order, so "every row" shows Log_Main's two rows
        // sorted, followed by Log_Portable's row.
        QTest::newRow("LoTW: every row")
            << int(ReportForm::Lotw) << "LoTWRec"
            << QStringList{"Log_Main:18:15:00", "Log_Main:19:20:00", "Log_Portable:20:00:00"};
        // Log_Main's first row is the 19:20 QSO, inserted before the 18:15 one. 18:15 stays
        // unflagged here because only one row per log is taken.
        QTest::newRow("eQSL: the first row of each log")
            << int(ReportForm::Eqsl) << "QSLReceQSLcc"
            << QStringList{"Log_Main:19:20:00", "Log_Portable:20:00:00"};
    }

    void sameQsoAtDifferentTimes() {
        QFETCH(int, form);
        QFETCH(QString, flag);
        QFETCH(QStringList, changed);

        MatchFixture fixture;
        // Log_Main holds the later QSO first, so "first row" is the database's first.
        fixture.addQso("Log_Main", "K1ABC", "2026-03-01", "19:20:00", 14, "FT8");
        fixture.addQso("Log_Main", "K1ABC", "2026-03-01", "18:15:00", 14, "FT8");
        fixture.addQso("Log_Portable", "K1ABC", "2026-03-01", "20:00:00", 14, "FT8");
        // Not this confirmation: other band, mode, date, call, or a log of another set.
        fixture.addQso("Log_Main", "K1ABC", "2026-03-01", "18:16:00", 7, "FT8");
        fixture.addQso("Log_Main", "K1ABC", "2026-03-01", "18:17:00", 14, "FT4");
        fixture.addQso("Log_Main", "K1ABC", "2026-03-02", "18:18:00", 14, "FT8");
        fixture.addQso("Log_Main", "K1ABD", "2026-03-01", "18:19:00", 14, "FT8");
        fixture.addQso("Log_Contest", "K1ABC", "2026-03-01", "18:20:00", 14, "FT8");

        // "Home" covers Log_Main and Log_Portable only, so the Log_Contest row is outside the
        // search.
        ReportMatcher matcher = fixture.matcher("Home", ReportForm(form));
        // Counting calls catches an action that runs twice on one row, which the flag readback
        // alone would not show.
        int calls = 0;
        const RowAction action = MatchFixture::setFlag(flag);
        // The call is given in lower case against the logged "K1ABC", so calls are expected to
        // match without regard to case.
        QVERIFY(matcher.match(MatchFixture::confirmation("k1abc", "14", day, "FT8"),
                              [&](QsoResult& row) {
                                  ++calls;
                                  action(row);
                              }));
        QCOMPARE(calls, changed.size());
        QCOMPARE(fixture.flagged(flag), changed);
        QVERIFY(fixture.searchFailures.isEmpty());
    }

    void unmatchedConfirmations_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("band");
        QTest::addColumn<bool>("bandKnown");

        QTest::newRow("other call") << "K1XYZ"
                                    << "14" << true;
        QTest::newRow("other band") << "K1ABC"
                                    << "21" << true;
        // Not searched at all: a band outside the band table has no MHz text.
        QTest::newRow("band outside the table") << "K1ABC"
                                                << "2190M" << false;
        // The call is a value, never statement text.
        QTest::newRow("quote that would widen the search") << "X' OR '1'='1"
                                                           << "14" << true;
    }

    // Each row is tried in both forms. match must return false and must never run the action.
    void unmatchedConfirmations() {
        QFETCH(QString, call);
        QFETCH(QString, band);
        QFETCH(bool, bandKnown);

        MatchFixture fixture;
        fixture.addQso("Log_Main", "K1ABC", "2026-03-01", "18:15:00", 14, "FT8");
        for (const ReportForm form : {ReportForm::Lotw, ReportForm::Eqsl}) {
            ReportMatcher matcher = fixture.matcher("Home", form);
            ReportQso record = MatchFixture::confirmation(call, band, day, "FT8");
            record.bandKnown = bandKnown;
            bool acted = false;
            QVERIFY(!matcher.match(record, [&](QsoResult&) { acted = true; }));
            QVERIFY(!acted);
        }
        QVERIFY(fixture.searchFailures.isEmpty());
    }

    // A quote stored in the call still matches a call holding the same quote, because the value is
    // bound rather than spliced into the statement.
    void callWithQuoteMatches() {
        MatchFixture fixture;
        fixture.addQso("Log_Main", "K1'AB", "2026-03-01", "18:15:00", 14, "FT8");
        ReportMatcher matcher = fixture.matcher("Home", ReportForm::Lotw);
        QVERIFY(matcher.match(MatchFixture::confirmation("K1'AB", "14", day, "FT8"),
                              MatchFixture::setFlag("LoTWRec")));
        QCOMPARE(fixture.flagged("LoTWRec"), QStringList{"Log_Main:18:15:00"});
    }

    // A log of the set whose table is missing from the database.
    void failingSearch() {
        MatchFixture fixture;
        // Log_Ghost is never created, so searching that log of "Home" fails.
        fixture.addLogToSet("Ghost", "Log_Ghost", "Home");
        fixture.addQso("Log_Portable", "K1ABC", "2026-03-01", "18:15:00", 14, "FT8");
        const ReportQso record = MatchFixture::confirmation("K1ABC", "14", day, "FT8");

        // LoTW: reported, and the other logs are still searched.
        ReportMatcher lotw = fixture.matcher("Home", ReportForm::Lotw);
        QVERIFY(lotw.match(record, MatchFixture::setFlag("LoTWRec")));
        // The reported message names the confirmation's call.
        QCOMPARE(fixture.searchFailures, QStringList{"Error in K1ABC"});
        QCOMPARE(fixture.flagged("LoTWRec"), QStringList{"Log_Portable:18:15:00"});

        // eQSL: the error ends the run.
        fixture.searchFailures.clear();
        ReportMatcher eqsl = fixture.matcher("Home", ReportForm::Eqsl);
        // The eQSL search throws before any failure message is collected, so searchFailures stays
        // empty.
        QVERIFY_THROWS_EXCEPTION(Error, eqsl.match(record, MatchFixture::setFlag("LoTWRec")));
        QVERIFY(fixture.searchFailures.isEmpty());
    }

    // An error of the row action is no failing search: it ends the run in both forms.
    void rowActionErrorEndsTheRun() {
        MatchFixture fixture;
        fixture.addQso("Log_Main", "K1ABC", "2026-03-01", "18:15:00", 14, "FT8");
        ReportMatcher matcher = fixture.matcher("Home", ReportForm::Lotw);
        // NoSuchField makes the row action throw, even under the LoTW form that would report and
        // skip a failing search.
        QVERIFY_THROWS_EXCEPTION(
            Error, matcher.match(MatchFixture::confirmation("K1ABC", "14", day, "FT8"),
                                 MatchFixture::setFlag("NoSuchField")));
        QVERIFY(fixture.searchFailures.isEmpty());
    }

    // A matcher for a set with no logs throws from its constructor, and the message quotes the
    // set's name.
    void logSetWithoutLogs() {
        MatchFixture fixture;
        for (const ReportForm form : {ReportForm::Lotw, ReportForm::Eqsl}) {
            try {
                // The returned matcher is dropped at once; only the constructor's throw is under
                // test.
                fixture.matcher("Nowhere", form);
                QFAIL("no error");
            } catch (const Error& error) {
                QVERIFY2(error.message().contains(QLatin1String("\"Nowhere\"")),
                         qPrintable(error.message()));
            }
        }
        QVERIFY(fixture.searchFailures.isEmpty());
    }

    // The fixtures as the services write them, read and matched against a demo profile's log.
    void realReportsEndToEnd_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QStringList>("confirmed");
        QTest::addColumn<QStringList>("unmatchedCalls");

        // Three of the report's five QSOs are logged; W5SAT and G3AB have no logged QSO and end up
        // unmatched.
        QTest::newRow("LoTW report")
            << "lotw-report.adi" << int(ReportForm::Lotw) << "LoTWRec"
            << QStringList{"Log_Main:00:45:00", "Log_Main:09:30:00", "Log_Main:18:15:00"}
            << QStringList{"W5SAT", "G3AB"};
        // K1ABC is in the inbox, but this form's log does not hold it, so it comes out unmatched
        // along with VK3JS and OK1PS.
        QTest::newRow("eQSL inbox") << "eqsl-inbox.adi" << int(ReportForm::Eqsl) << "QSLReceQSLcc"
                                    << QStringList{"Log_Main:07:45:00", "Log_Main:11:02:00"}
                                    << QStringList{"K1ABC", "VK3JS", "OK1PS"};
    }

    void realReportsEndToEnd() {
        QFETCH(QString, file);
        QFETCH(int, form);
        QFETCH(QString, flag);
        QFETCH(QStringList, confirmed);
        QFETCH(QStringList, unmatchedCalls);

        MatchFixture fixture;
        // Each form logs only the QSOs its report should confirm, so each run starts from a fresh
        // fixture with its own rows.
        if (ReportForm(form) == ReportForm::Lotw) {
            fixture.addQso("Log_Main", "K1ABC", "2026-03-01", "18:15:00", 14, "FT8");
            fixture.addQso("Log_Main", "DL1XYZ", "2026-02-28", "09:30:00", 7, "FT4");
            // The LoTW report holds K2NY as PSK with the submode PSK31. Normalising turns it into
            // BPSK31 and 80M into 3.5 before the match against this row.
            fixture.addQso("Log_Main", "K2NY", "2026-02-10", "00:45:00", 3.5, "BPSK31");
        } else {
            fixture.addQso("Log_Main", "EA7SSB", "2026-02-25", "11:02:00", 18, "SSB");
            fixture.addQso("Log_Main", "JA1FT", "2026-02-20", "07:45:00", 21, "FT4");
        }
        ReportMatcher matcher = fixture.matcher("Home", ReportForm(form));
        QStringList unmatched;
        ReportQso record;
        // One record is reused across lines and cleared after each finished record, since the LoTW
        // reader keeps fields from line to line.
        for (const QString& line : ReadTextLines(TestDataFile(file))) {
            if (!ReadReportLine(ReportForm(form), record, line))
                continue;
            // Normalising first turns band names into MHz text and mode pairs into the names the
            // log holds, which is what the inserted rows use.
            NormaliseReportQso(record, ReportForm(form));
            if (!matcher.match(record, MatchFixture::setFlag(flag)))
                unmatched << record.call;
            record.clear();
        }
        QCOMPARE(fixture.flagged(flag), confirmed);
        QCOMPARE(unmatched, unmatchedCalls);
    }
};

QTEST_GUILESS_MAIN(TestReportMatcher)
#include "tst_reportmatcher.moc"
