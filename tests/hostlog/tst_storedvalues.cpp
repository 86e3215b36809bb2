// Field values as Access and the SQLite stand-in hand them over.
#include "hostlog/StoredValues.h"

#include <QtTest>

using namespace qslsync;

using OptionalMinute = std::optional<int>;
// Registers std::optional<int> as a metatype, so it can serve as a test-data column.
Q_DECLARE_METATYPE(OptionalMinute)

class TestStoredValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void minuteOfDay_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<OptionalMinute>("minute");

        // 18*60 + 15 = 1095; the 59 seconds are dropped, not rounded.
        QTest::newRow("hours, minutes, seconds") << QVariant("18:15:59") << OptionalMinute(1095);
        QTest::newRow("hours and minutes") << QVariant("00:00") << OptionalMinute(0);
        // Surrounding blanks are trimmed and one-digit parts are accepted: 9*60 + 5 = 545.
        QTest::newRow("one-digit parts, blanks around") << QVariant(" 9:5 ") << OptionalMinute(545);
        QTest::newRow("last minute of the day") << QVariant("23:59:59") << OptionalMinute(1439);
        // A QTime gives 7*60 + 4 = 424; the seconds are dropped.
        QTest::newRow("Access time") << QVariant(QTime(7, 4, 30)) << OptionalMinute(424);
        // Only the time part counts: 23*60 + 1 = 1381.
        QTest::newRow("Access date-time")
            << QVariant(QDateTime(QDate(1899, 12, 30), QTime(23, 1))) << OptionalMinute(1381);
        QTest::newRow("empty") << QVariant("") << OptionalMinute();
        QTest::newRow("NULL") << QVariant() << OptionalMinute();
        // An hour outside 0–23 gives no minute.
        QTest::newRow("hour 24") << QVariant("24:00") << OptionalMinute();
        // A minute outside 0–59 gives no minute.
        QTest::newRow("minute 60") << QVariant("12:60") << OptionalMinute();
        // A second outside 0–59 gives no minute.
        QTest::newRow("second 60") << QVariant("12:00:60") << OptionalMinute();
        QTest::newRow("no colon") << QVariant("1200") << OptionalMinute();
        // A second colon must be followed by seconds.
        QTest::newRow("colon without seconds") << QVariant("12:00:") << OptionalMinute();
        // Minutes have at most two digits.
        QTest::newRow("three-digit minutes") << QVariant("12:000") << OptionalMinute();
        QTest::newRow("trailing text") << QVariant("12:00 UTC") << OptionalMinute();
        QTest::newRow("trailing text after seconds") << QVariant("12:00:00Z") << OptionalMinute();
        // Only ASCII digits are accepted.
        QTest::newRow("digits of another script") << QVariant("١٢:٠٠") << OptionalMinute();
    }

    void minuteOfDay() {
        QFETCH(QVariant, stored);
        QFETCH(OptionalMinute, minute);

        // Two empty optionals compare equal, so the rows that expect no minute check for
        // emptiness.
        QCOMPARE(StoredMinuteOfDay(stored), minute);
    }

    void dateAndYesNo_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("yes");

        // Text is read as yyyy-MM-dd; any time after it is ignored.
        QTest::newRow("stand-in date") << QVariant("2026-03-01") << QDate(2026, 3, 1) << false;
        QTest::newRow("stand-in text with a time")
            << QVariant("2026-03-01 18:15:00") << QDate(2026, 3, 1) << false;
        QTest::newRow("Access date-time")
            << QVariant(QDateTime(QDate(2026, 3, 1), QTime(0, 0))) << QDate(2026, 3, 1) << false;
        QTest::newRow("Access date") << QVariant(QDate(2026, 3, 1)) << QDate(2026, 3, 1) << false;
        // Any other layout gives an invalid date.
        QTest::newRow("no date") << QVariant("01.03.2026") << QDate() << false;
        // Numbers count as Yes unless they are 0.
        QTest::newRow("stand-in Yes") << QVariant(-1) << QDate() << true;
        QTest::newRow("stand-in No") << QVariant(0) << QDate() << false;
        QTest::newRow("any other number is Yes") << QVariant(1) << QDate() << true;
        QTest::newRow("Access Yes") << QVariant(true) << QDate() << true;
        QTest::newRow("Access No") << QVariant(false) << QDate() << false;
        QTest::newRow("NULL") << QVariant() << QDate() << false;
    }

    // Each value is checked both as a date and as Yes/No, so a number gives an invalid date and a
    // date gives No.
    void dateAndYesNo() {
        QFETCH(QVariant, stored);
        QFETCH(QDate, date);
        QFETCH(bool, yes);

        QCOMPARE(StoredDate(stored), date);
        QCOMPARE(StoredYesNo(stored), yes);
    }
};

QTEST_GUILESS_MAIN(TestStoredValues)
#include "tst_storedvalues.moc"
