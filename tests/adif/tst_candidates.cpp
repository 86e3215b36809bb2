// The likely QSOs offered for an unmatched confirmation, on a real SQLite log set.
#include "ConfirmationFields.h"
#include "TestProfile.h"

#include "adif/CandidateFinder.h"
#include "core/Error.h"
#include "hostlog/LogDatabase.h"

#include <QtTest>

#include <QSqlError>
#include <QSqlQuery>

using namespace qslsync;

namespace {

// The log's first frequency format: "14.074.00" is 14.074 MHz.
const FrequencyFlags firstFormat{true, false, false, false, false};

// A log QSO written as "call|date|time|DigiBand|QSOBand|mode", an empty DigiBand stored as NULL,
// and flags may follow: "L" for LoTWRec, "E" for QSLReceQSLcc. Confirmations are written as
// ConfirmationFromFields reads them.
class CandidateFixture {
public:
    // database is declared before profile_ and is built first, but it is opened only in the
    // constructor body, once profile_ exists to give its install path.
    CandidateFixture() : profile_(0) { database.openHostDatabase(profile_.installPath()); }

    // The new QSO's primary key.
    qint64 addQso(const QString& table, const QString& fields) {
        // "N0CALL|2026-03-01|12:00:00|14||FT8" splits into six fields. A seventh field, if
        // present, holds the flag letters, and f.value(6) is empty when it is absent.
        const QStringList f = fields.split(QLatin1Char('|'));
        // Returning -1 makes the callers' key > 0 check fail instead of indexing past the list.
        if (f.size() < 6) {
            qWarning("a log QSO needs six fields: %s", qPrintable(fields));
            return -1;
        }
        const QString flags = f.value(6);
        QSqlQuery query(database.connection());
        // Only the table name is spliced into the statement, inside brackets. Every field is bound
        // as a parameter, so calls holding quotes, brackets or percent signs are stored exactly as
        // given.
        if (!query.prepare(QStringLiteral("INSERT INTO [%1] (Callsign, QSODate, QSOTime, "
                                          "DigiBand, QSOBand, QSOMode, LoTWRec, QSLReceQSLcc) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                               .arg(table)))
            return -1;
        query.addBindValue(f[0]);
        query.addBindValue(f[1]);
        query.addBindValue(f[2]);
        query.addBindValue(f[3].isEmpty() ? QVariant(QMetaType(QMetaType::Double))
                                          : QVariant(f[3].toDouble()));
        query.addBindValue(f[4]);
        query.addBindValue(f[5]);
        // A set flag is stored as -1 and a clear one as 0. So "LE" marks the QSO as confirmed by
        // both services.
        query.addBindValue(flags.contains(QLatin1Char('L')) ? -1 : 0);
        query.addBindValue(flags.contains(QLatin1Char('E')) ? -1 : 0);
        if (!query.exec()) {
            qWarning("%s", qPrintable(query.lastError().text()));
            return -1;
        }
        // The new row's key, which rules() compares with the key of the candidate offered.
        return query.lastInsertId().toLongLong();
    }

    // Registers a table in Aconfig under a log set, using the same text as LogName and
    // LogFileName. hostileTableName uses it to plant a table name that holds brackets.
    void addLogToSet(const QString& table, const QString& logSet) {
        QSqlQuery query(database.connection());
        query.prepare(
            QStringLiteral("INSERT INTO Aconfig (LogName, LogFileName, LogSet) VALUES (?, ?, ?)"));
        for (const QString& value : {table, table, logSet})
            query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }

    // By default the finder searches the log set "Home" for LoTW, reading QSOBand with the first
    // frequency format. Building it can throw Error, as hostileTableName and emptyLogSetIsRefused
    // expect.
    CandidateFinder finder(ReportForm form = ReportForm::Lotw, const QString& logSet = "Home") {
        return CandidateFinder(database, logSet, form, firstFormat, ModeGroups::load());
    }

    // "table time" of each candidate, best first.
    static QStringList placesOf(const QList<Candidate>& candidates) {
        QStringList places;
        // A QSO without a time gives "Log_Main " with a trailing blank, as the ranking test
        // expects for its last place.
        for (const Candidate& candidate : candidates)
            places << candidate.table + QLatin1Char(' ') + candidate.time;
        return places;
    }

    int rowCount(const QString& table) {
        QSqlQuery query(database.connection());
        // -1 on any failure, so a missing table or failed query can never pass for a real count.
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table)) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    // Public, so tests can run their own queries on its connection.
    LogDatabase database{QStringLiteral("candidates-test")};

private:
    TestProfile profile_;
};

} // namespace

class TestCandidates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One QSO in the log and one confirmation: whether it is offered, and with which words.
    void rules_data() {
        // Each row logs one QSO in Log_Main and asks for the candidates for one confirmation. The
        // expected reasons must match in number and order.
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("confirmed");
        QTest::addColumn<QStringList>("reasons"); // empty: not offered

        // Call
        QTest::newRow("portable suffix")
            << "N0CALL|2026-03-01|12:00:00|14||FT8"
            << "N0CALL/P|2026-03-01|12:00|20M|FT8" << QStringList{"same call without /P"};
        QTest::newRow("prefix and suffix") << "N0CALL|2026-03-01|12:00:00|14||FT8"
                                           << "DL/N0CALL/P|2026-03-01|12:00|20M|FT8"
                                           << QStringList{"same call without DL/ and /P"};
        // The reason lists the confirmation's extra parts before the log's: /P and /QRP from the
        // confirmation, then /MM from the log. In the same way, 'DL/ and F/' below puts the
        // confirmation's dl/ first, in capitals.
        QTest::newRow("suffixes on both sides")
            << "N0CALL/MM|2026-03-01|12:00:00|14||FT8"
            << "N0CALL/P/QRP|2026-03-01|12:00|20M|FT8"
            << QStringList{"same call without /P, /QRP and /MM"};
        QTest::newRow("mobile and aeronautical mobile")
            << "N0CALL/M|2026-03-01|12:00:00|14||FT8"
            << "N0CALL/AM|2026-03-01|12:00|20M|FT8" << QStringList{"same call without /AM and /M"};
        QTest::newRow("other prefixes on both sides")
            << "F/N0CALL|2026-03-01|12:00:00|14||FT8"
            << "dl/n0call|2026-03-01|12:00|20M|FT8" << QStringList{"same call without DL/ and F/"};
        // Calls are compared without regard to case, so n0call/p loosens no call rule here. Only
        // the mode rule is loosened.
        QTest::newRow("letter case alone is no difference")
            << "n0call/p|2026-03-01|12:00:00|14||DATA"
            << "N0CALL/P|2026-03-01|12:00|20M|FT8" << QStringList{"same mode group: DATA ~ FT8"};
        QTest::newRow("other call") << "N0CALM|2026-03-01|12:00:00|14||FT8"
                                    << "N0CALL/P|2026-03-01|12:00|20M|FT8" << QStringList{};
        // /4 is not stripped like /P, so N0CALL/4 and N0CALL stay different calls.
        QTest::newRow("a suffix that is no portable one stays")
            << "N0CALL/4|2026-03-01|12:00:00|14||FT8"
            << "N0CALL/P|2026-03-01|12:00|20M|FT8" << QStringList{};
        // Two different calls sharing the suffix /4 must not be matched on the shared part.
        QTest::newRow("a call before a short suffix is no prefix")
            << "K1ABC/4|2026-03-01|12:00:00|14||FT8"
            << "W2XYZ/4|2026-03-01|12:00|20M|FT8" << QStringList{};

        // Date and time
        QTest::newRow("next UTC day across midnight")
            << "N0CALL|2026-03-02|00:02:00|14||FT8"
            << "N0CALL|2026-03-01|23:58|20M|FT8"
            << QStringList{"logged on the next UTC day, 4 min apart"};
        // 2026-02-28 23:50 and 2026-03-01 00:10 are 20 minutes apart through midnight, so the date
        // rule is loosened and the gap is reported.
        QTest::newRow("previous UTC day across midnight")
            << "N0CALL|2026-02-28|23:50:00|14||FT8"
            << "N0CALL|2026-03-01|00:10|20M|FT8"
            << QStringList{"logged on the previous UTC day, 20 min apart"};
        // The day step also crosses a year end: 2025-12-31 23:45 to 2026-01-01 00:05 is 20 min.
        QTest::newRow("a year's last day")
            << "N0CALL|2026-01-01|00:05:00|14||FT8"
            << "N0CALL|2025-12-31|23:45|20M|FT8"
            << QStringList{"logged on the next UTC day, 20 min apart"};
        // Here the reported gap is by clock time alone, 23:55 against 23:50 being 5 min, though
        // the two stamps lie a day and 5 min apart.
        QTest::newRow("date written a day late, same time")
            << "N0CALL|2026-03-02|23:50:00|14||FT8"
            << "N0CALL|2026-03-01|23:55|20M|FT8"
            << QStringList{"logged on the next UTC day, 5 min apart"};
        // A one-day difference with equal times at noon is not offered. A date off by one day
        // counts only near midnight.
        QTest::newRow("next day, far from midnight")
            << "N0CALL|2026-03-02|12:00:00|14||FT8"
            << "N0CALL|2026-03-01|12:00|20M|FT8" << QStringList{};
        QTest::newRow("next day, both 30 min after midnight")
            << "N0CALL|2026-03-02|00:30:00|14||FT8"
            << "N0CALL|2026-03-01|00:30|20M|FT8"
            << QStringList{"logged on the next UTC day, 0 min apart"};
        // 00:30 is still near enough to midnight, as the row above shows, but 00:31 on both sides
        // is not.
        QTest::newRow("next day, both 31 min after midnight")
            << "N0CALL|2026-03-02|00:31:00|14||FT8"
            << "N0CALL|2026-03-01|00:31|20M|FT8" << QStringList{};
        // 00:30 on the 2nd is 31 min after 23:59 on the 1st, one minute past the 30-minute limit.
        QTest::newRow("next day, 31 min apart across midnight")
            << "N0CALL|2026-03-02|00:30:00|14||FT8"
            << "N0CALL|2026-03-01|23:59|20M|FT8" << QStringList{};
        // Without a logged time a day difference cannot be judged, so nothing is offered. On the
        // same day, a missing time still lets the QSO through, as the last row of this group
        // shows.
        QTest::newRow("next day, the log has no time")
            << "N0CALL|2026-03-02||14||FT8"
            << "N0CALL|2026-03-01|23:59|20M|FT8" << QStringList{};
        QTest::newRow("two days later") << "N0CALL|2026-03-03|00:00:00|14||FT8"
                                        << "N0CALL|2026-03-01|23:59|20M|FT8" << QStringList{};
        QTest::newRow("same day, 30 min apart")
            << "N0CALL|2026-03-01|12:30:59|14||FT8"
            << "N0CALL/P|2026-03-01|12:00|20M|FT8" << QStringList{"same call without /P"};
        // The 59 seconds do not push 12:30:59 past 30 min from 12:00, while 11:29 is 31 min away
        // and is refused.
        QTest::newRow("same day, 31 min apart")
            << "N0CALL|2026-03-01|11:29:00|14||FT8"
            << "N0CALL/P|2026-03-01|12:00|20M|FT8" << QStringList{};
        QTest::newRow("same day, the log has no time")
            << "N0CALL|2026-03-01||14||FT8"
            << "N0CALL/P|2026-03-01|12:00|20M|FT8" << QStringList{"same call without /P"};

        // Band
        QTest::newRow("DigiBand empty, the frequency is in the band")
            << "N0CALL|2026-03-01|12:00:00||14.074.00|FT8"
            << "N0CALL|2026-03-01|12:00|20M|FT8"
            << QStringList{"same band by frequency: 14.074 MHz, DigiBand empty"};
        // A DigiBand of 0 is treated like an empty one: the QSOBand text, read with the first
        // format, decides.
        QTest::newRow("DigiBand 0, the frequency is in the band")
            << "N0CALL|2026-03-01|12:00:00|0|7.074.00|FT8"
            << "N0CALL|2026-03-01|12:00|40M|FT8"
            << QStringList{"same band by frequency: 7.074 MHz, DigiBand 0"};
        // 14.2 is not the 20M figure 14 from the band table, but it lies within the 20M edges, so
        // the band is taken from DigiBand.
        QTest::newRow("DigiBand no band's figure but within its edges")
            << "N0CALL|2026-03-01|12:00:00|14.2||FT8"
            << "N0CALL|2026-03-01|12:00|20M|FT8"
            << QStringList{"same band by DigiBand: 14.2 MHz lies in 20M"};
        // Read with the first format, "7.074.00" is 7.074 MHz, a 40M frequency, so a 20M
        // confirmation finds nothing.
        QTest::newRow("DigiBand empty, the frequency is in another band")
            << "N0CALL|2026-03-01|12:00:00||7.074.00|FT8"
            << "N0CALL|2026-03-01|12:00|20M|FT8" << QStringList{};
        QTest::newRow("DigiBand empty, no frequency")
            << "N0CALL|2026-03-01|12:00:00|||FT8"
            << "N0CALL|2026-03-01|12:00|20M|FT8" << QStringList{};
        // A comma makes QSOBand unreadable. The QSO is simply not offered, and candidatesFor does
        // not throw.
        QTest::newRow("DigiBand empty, the frequency no number")
            << "N0CALL|2026-03-01|12:00:00||14,074|FT8"
            << "N0CALL|2026-03-01|12:00|20M|FT8" << QStringList{};
        // A DigiBand that names another band decides alone. The QSOBand text, which would match
        // 20M, is never read.
        QTest::newRow("another band's figure, the frequency not looked at")
            << "N0CALL|2026-03-01|12:00:00|7|14.074.00|FT8"
            << "N0CALL|2026-03-01|12:00|20M|FT8" << QStringList{};

        // Mode
        QTest::newRow("DATA and a digital mode")
            << "N0CALL|2026-03-01|12:00:00|14||DATA"
            << "N0CALL|2026-03-01|12:00|20M|FT8" << QStringList{"same mode group: DATA ~ FT8"};
        QTest::newRow("SSB and USB")
            << "N0CALL|2026-03-01|12:00:00|14||SSB"
            << "N0CALL|2026-03-01|12:00|20M|USB" << QStringList{"same mode group: SSB ~ USB"};
        QTest::newRow("LSB and SSB")
            << "N0CALL|2026-03-01|12:00:00|7||LSB"
            << "N0CALL|2026-03-01|12:00|40M|SSB" << QStringList{"same mode group: LSB ~ SSB"};
        QTest::newRow("two names of one submode") << "N0CALL|2026-03-01|12:00:00|14||PSK31"
                                                  << "N0CALL|2026-03-01|12:00|20M|BPSK31"
                                                  << QStringList{"same mode group: PSK31 ~ BPSK31"};
        QTest::newRow("mode and submode")
            << "N0CALL|2026-03-01|12:00:00|14||MFSK"
            << "N0CALL|2026-03-01|12:00|20M|FT4" << QStringList{"same mode group: MFSK ~ FT4"};
        // RTTY and FT8 fall in different groups even though DATA groups with FT8.
        QTest::newRow("two digital modes") << "N0CALL|2026-03-01|12:00:00|14||RTTY"
                                           << "N0CALL|2026-03-01|12:00|20M|FT8" << QStringList{};
        QTest::newRow("DATA is no phone") << "N0CALL|2026-03-01|12:00:00|14||DATA"
                                          << "N0CALL|2026-03-01|12:00|20M|SSB" << QStringList{};
        // An empty logged mode belongs to no group, so it never matches.
        QTest::newRow("no mode in the log") << "N0CALL|2026-03-01|12:00:00|14||"
                                            << "N0CALL|2026-03-01|12:00|20M|FT8" << QStringList{};

        // Together, in the order call, date, band, mode
        QTest::newRow("call and date")
            << "N0CALL|2026-03-02|00:02:00|14||FT8"
            << "DL/N0CALL|2026-03-01|23:58|20M|FT8"
            << QStringList{"same call without DL/", "logged on the next UTC day, 4 min apart"};
        QTest::newRow("all four") << "N0CALL|2026-03-02|00:02:00||14.074.00|DATA"
                                  << "N0CALL/P|2026-03-01|23:58|20M|FT8"
                                  << QStringList{
                                         "same call without /P",
                                         "logged on the next UTC day, 4 min apart",
                                         "same band by frequency: 14.074 MHz, DigiBand empty",
                                         "same mode group: DATA ~ FT8"};
        // Moving the log time to 00:45 breaks only the date rule, yet nothing is offered: one rule
        // that fails outright excludes the QSO, however many others pass.
        QTest::newRow("all four, but a day too far")
            << "N0CALL|2026-03-02|00:45:00||14.074.00|DATA"
            << "N0CALL/P|2026-03-01|23:58|20M|FT8" << QStringList{};
    }

    void rules() {
        QFETCH(QString, logged);
        QFETCH(QString, confirmed);
        QFETCH(QStringList, reasons);

        // Each row gets its own fixture, so the QSO logged here is the only one in Log_Main.
        CandidateFixture fixture;
        const qint64 key = fixture.addQso("Log_Main", logged);
        // addQso returns -1 when the insert fails, so a positive key also proves the row was
        // stored.
        QVERIFY(key > 0);
        const QList<Candidate> candidates =
            fixture.finder().candidatesFor(ConfirmationFromFields(confirmed));
        if (reasons.isEmpty()) {
            // On failure the message shows the first candidate's reasons. value(0) gives a default
            // Candidate when the list is empty.
            QVERIFY2(candidates.isEmpty(), qPrintable(candidates.value(0).reasons.join("; ")));
            return;
        }
        QCOMPARE(candidates.size(), 1);
        QCOMPARE(candidates.first().reasons, reasons);
        // The candidate carries the log's primary key, so it points at exactly the row addQso
        // inserted.
        QCOMPARE(candidates.first().key.toLongLong(), key);
        QCOMPARE(candidates.first().table, QStringLiteral("Log_Main"));
    }

    // The candidate shows the QSO as the log holds it, whatever the confirmation says.
    void candidateShowsTheLoggedQso() {
        CandidateFixture fixture;
        // Log_Portable belongs to the default set "Home" as well, or nothing would be offered.
        fixture.addQso("Log_Portable", "dl/n0call|2026-03-02|00:02:41||14.074.00|data");
        const QList<Candidate> candidates = fixture.finder().candidatesFor(
            ConfirmationFromFields("N0CALL|2026-03-01|23:58|20M|FT8"));
        QCOMPARE(candidates.size(), 1);
        const Candidate& candidate = candidates.first();
        QCOMPARE(candidate.table, QStringLiteral("Log_Portable"));
        // The call is shown in capitals although stored as dl/n0call, while the mode below keeps
        // the stored "data". The time is cut to minutes.
        QCOMPARE(candidate.call, QStringLiteral("DL/N0CALL"));
        QCOMPARE(candidate.date, QDate(2026, 3, 2));
        QCOMPARE(candidate.time, QStringLiteral("00:02"));
        // DigiBand is empty, so the band shown comes from QSOBand, 14.074 MHz, as "20M".
        QCOMPARE(candidate.band, QStringLiteral("20M"));
        QCOMPARE(candidate.mode, QStringLiteral("data"));
        QCOMPARE(candidate.minutesApart, 4);
        // Prefix, day, band by frequency and mode group all differ from the confirmation, so all
        // four flags are set.
        QCOMPARE(candidate.loosened,
                 LooseRules(LooseRule::Call | LooseRule::Date | LooseRule::Band | LooseRule::Mode));
    }

    // A QSO already confirmed by the service is never offered; one confirmed only by the other
    // service is.
    void confirmedQsoNeverOffered_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("offered");

        QTest::newRow("LoTW") << int(ReportForm::Lotw) << "12:03";
        QTest::newRow("eQSL") << int(ReportForm::Eqsl) << "12:02";
    }

    void confirmedQsoNeverOffered() {
        QFETCH(int, form);
        QFETCH(QString, offered);

        CandidateFixture fixture;
        // The 12:01 QSO carries both flags and is never offered. The other two each carry one
        // flag, so each form leaves exactly one.
        fixture.addQso("Log_Main", "N0CALL|2026-03-01|12:01:00|14||DATA|LE");
        fixture.addQso("Log_Main", "N0CALL|2026-03-01|12:02:00|14||DATA|L");
        fixture.addQso("Log_Main", "N0CALL|2026-03-01|12:03:00|14||DATA|E");
        const QList<Candidate> candidates =
            fixture.finder(ReportForm(form))
                .candidatesFor(ConfirmationFromFields("N0CALL|2026-03-01|12:00|20M|FT8"));
        QCOMPARE(CandidateFixture::placesOf(candidates),
                 QStringList{QStringLiteral("Log_Main ") + offered});
    }

    // Fewer loosened rules first, then nearer in time, a QSO without a time last; the logs of
    // the set both searched, a log of another set never.
    void ranking() {
        CandidateFixture fixture;
        fixture.addQso("Log_Main", "N0CALL|2026-03-01||14||FT8");                  // 1 rule
        fixture.addQso("Log_Main", "N0CALL|2026-03-01|12:20:00|14||DATA");         // 2 rules
        fixture.addQso("Log_Portable", "N0CALL|2026-03-01|12:25:00|14||FT8");      // 1 rule
        fixture.addQso("Log_Main", "N0CALL|2026-03-01|11:50:00|14||FT8");          // 1 rule
        fixture.addQso("Log_Contest", "N0CALL|2026-03-01|12:00:00|14||FT8");       // other set
        fixture.addQso("Log_Portable", "N0CALL/P|2026-03-01|12:00:00|14||FT8");    // confirmed
        fixture.addQso("Log_Portable", "N0CALL/P|2026-03-01|12:01:00|14||FT8|L");  // by LoTW
        fixture.addQso("Log_Main", "N0CALL/P|2026-03-01|12:05:00||14.074.00|FT8"); // 1 rule
        const QList<Candidate> candidates = fixture.finder().candidatesFor(
            ConfirmationFromFields("N0CALL/P|2026-03-01|12:00|20M|FT8"));
        // Log_Portable 12:00 loosens nothing and comes first. 12:05, 11:50 and 12:25 each loosen
        // one rule and sort by 5, 10 and 25 minutes. The timeless QSO also loosens one rule but
        // comes last. The two-rule 12:20 QSO is sixth and falls to the cap of five. Log_Contest
        // and the L-flagged 12:01 QSO never appear.
        QCOMPARE(CandidateFixture::placesOf(candidates),
                 (QStringList{"Log_Portable 12:00", "Log_Main 12:05", "Log_Main 11:50",
                              "Log_Portable 12:25", "Log_Main "}));
    }

    // At most five, and those the best five.
    void capOfFive() {
        CandidateFixture fixture;
        for (const char* time :
             {"12:07:00", "12:01:00", "12:06:00", "12:03:00", "12:05:00", "12:02:00", "12:04:00"})
            fixture.addQso("Log_Main", QStringLiteral("N0CALL|2026-03-01|%1|14||DATA").arg(time));
        const QList<Candidate> candidates = fixture.finder().candidatesFor(
            ConfirmationFromFields("N0CALL|2026-03-01|12:00|20M|FT8"));
        // Each QSO loosens only the mode rule, DATA against FT8, so they rank by distance from
        // 12:00. The QSOs at 12:06 and 12:07 are cut, whatever the order they were inserted in.
        QCOMPARE(CandidateFixture::placesOf(candidates),
                 (QStringList{"Log_Main 12:01", "Log_Main 12:02", "Log_Main 12:03",
                              "Log_Main 12:04", "Log_Main 12:05"}));
    }

    // Hostile calls in the log and in confirmations never change a statement: the QSO holding
    // such a call is offered for exactly that call, nothing more is, and the logs stay whole.
    void hostileValues_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("offered");

        // In each row the hostile call sits in the 12:01 QSO, and the QSO at 12:00 holds a plain
        // N0CALL. A search widened by the call would also offer the 12:00 QSO.
        QTest::newRow("quote that would widen a search") << "X' OR '1'='1" << true;
        QTest::newRow("quote ending a statement") << "K1AB'; DELETE FROM Log_Main; --" << true;
        QTest::newRow("brackets") << "[Log_Main]]; DROP TABLE [Log_Main" << true;
        // % and _ are LIKE wildcards. Offering only the 12:01 QSO shows they are matched as plain
        // characters, since read as wildcards they would also catch N0CALL.
        QTest::newRow("percent and underscore") << "N0%_" << true;
        QTest::newRow("very long call") << QString(5000, QLatin1Char('W')) << true;
        // No call is that long: such a QSO is never offered, and the run goes on.
        QTest::newRow("call too long to keep") << QString(70000, QLatin1Char('Q')) << false;
    }

    void hostileValues() {
        QFETCH(QString, call);
        QFETCH(bool, offered);

        CandidateFixture fixture;
        fixture.addQso("Log_Main", "N0CALL|2026-03-01|12:00:00|14||DATA");
        fixture.addQso("Log_Main", call + "|2026-03-01|12:01:00|14||DATA");
        // Counted after both inserts, so a DELETE or DROP run through a hostile value would change
        // the final count.
        const int rowsBefore = fixture.rowCount("Log_Main");

        const CandidateFinder finder = fixture.finder();
        const QStringList expected = offered ? QStringList{"Log_Main 12:01"} : QStringList{};
        // The template has an empty call. The loop sets the hostile call itself, then that call
        // with /P, which the portable rule strips back to the logged call.
        ReportQso record = ConfirmationFromFields("|2026-03-01|12:00|20M|FT8");
        for (const QString& confirmed : {call, call + QStringLiteral("/P")}) {
            record.call = confirmed;
            QCOMPARE(CandidateFixture::placesOf(finder.candidatesFor(record)), expected);
        }
        QCOMPARE(fixture.rowCount("Log_Main"), rowsBefore);
    }

    // A table name from Aconfig is only ever used quoted; one that cannot be quoted safely is
    // refused with a message that names it, and nothing is run.
    void hostileTableName() {
        CandidateFixture fixture;
        fixture.addQso("Log_Main", "N0CALL|2026-03-01|12:00:00|14||DATA");
        // The planted name closes the bracket quoting and opens a DROP statement of its own.
        fixture.addLogToSet("Log_Main]; DROP TABLE [Log_Main", "Home");
        try {
            // The Error must come from building the finder, before any search is run.
            fixture.finder();
            QFAIL("a table name holding \"]\" was accepted");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QLatin1String("Log_Main]; DROP TABLE [Log_Main")),
                     qPrintable(error.message()));
        }
        // Log_Main still holds its one row, so no statement built from that name was run.
        QCOMPARE(fixture.rowCount("Log_Main"), 1);
    }

    void emptyLogSetIsRefused() {
        CandidateFixture fixture;
        // A log set with no logs in Aconfig is refused when the finder is built.
        QVERIFY_THROWS_EXCEPTION(Error, fixture.finder(ReportForm::Lotw, "No such set"));
    }
};

QTEST_GUILESS_MAIN(TestCandidates)
#include "tst_candidates.moc"
