/*
 * Table-driven checks of the band helpers. FreqToBand and BandToFreq map exact MHz texts and band
 * names to each other and give no value for anything else. NormaliseFrequency rewrites a QSOBand
 * text as MHz with five decimals, chosen by which of five frequency flags are set, and throws
 * Error for text it cannot read. Each test slot has a _data slot that adds named rows, and QFETCH
 * reads the columns back by name.
 */
#include "adif/Bands.h"
#include "core/Error.h"

#include <QtTest>

using namespace qslsync;

// Lets QTest keep std::optional<QString> in a data column, so a row can expect either a band text
// or no value at all.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Flags written as the five digits 1..5 that are set, "" for none.
FrequencyFlags flagsFrom(const QString& set) {
    FrequencyFlags flags{};
    for (const QChar digit : set)
        flags.at(digit.digitValue() - 1) = true;
    return flags;
}

// Rows that expect no mapping compare against an empty optional, which QCOMPARE tells apart from
// an empty string.
const std::optional<QString> none = std::nullopt;

std::optional<QString> text(const char* value) {
    return QString::fromLatin1(value);
}

} // namespace

class TestBands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freqToBand_data() {
        QTest::addColumn<QString>("mhz");
        QTest::addColumn<std::optional<QString>>("band");
        const char* const table[][2] = {
            {"1.8", "160M"},  {"3.5", "80M"},   {"5", "60M"},    {"7", "40M"},     {"10", "30M"},
            {"14", "20M"},    {"18", "17M"},    {"21", "15M"},   {"24", "12M"},    {"28", "10M"},
            {"40", "8M"},     {"50", "6M"},     {"70", "4M"},    {"144", "2M"},    {"432", "70CM"},
            {"1200", "23CM"}, {"2400", "13CM"}, {"5650", "6CM"}, {"10000", "3CM"},
        };
        // Each table pair becomes a row named by its MHz text. The next loop adds rows that must
        // miss, and their names quote the input so an empty or blank input still shows.
        for (const auto& row : table)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << text(row[1]);
        // Whole texts only: no number parsing, no trimming.
        for (const char* mhz : {"14.0", "1.80", "", " 14", "14 ", "014", "3.50", "20M", "1"})
            QTest::newRow(qPrintable(QStringLiteral("no row: '%1'").arg(QLatin1String(mhz))))
                << QString::fromLatin1(mhz) << none;
    }
    void freqToBand() {
        QFETCH(QString, mhz);
        QFETCH(std::optional<QString>, band);
        // Comparing optionals means a miss must return no value at all, not an empty text.
        QCOMPARE(FreqToBand(mhz), band);
    }

    void bandToFreq_data() {
        QTest::addColumn<QString>("band");
        QTest::addColumn<std::optional<QString>>("mhz");
        QTest::newRow("70CM") << QStringLiteral("70CM") << text("432");
        QTest::newRow("8M") << QStringLiteral("8M") << text("40");
        QTest::newRow("160M") << QStringLiteral("160M") << text("1.8");
        // Band names match only as whole names, so "6M" must not hit the "6CM" entry.
        QTest::newRow("6M is not 6CM") << QStringLiteral("6M") << text("50");
        QTest::newRow("6CM") << QStringLiteral("6CM") << text("5650");
        QTest::newRow("3CM") << QStringLiteral("3CM") << text("10000");
        // Exact and case-sensitive: callers turn report bands into capitals first.
        for (const char* band : {"20m", "70cm", "", "20M ", "M", "0M", "30CM"})
            QTest::newRow(qPrintable(QStringLiteral("no row: '%1'").arg(QLatin1String(band))))
                << QString::fromLatin1(band) << none;
    }
    void bandToFreq() {
        QFETCH(QString, band);
        QFETCH(std::optional<QString>, mhz);
        // Gives back the MHz text exactly as the table writes it, e.g. "160M" gives "1.8", not
        // "1.80".
        QCOMPARE(BandToFreq(band), mhz);
    }

    void normaliseFrequency_data() {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("qsoBand");
        QTest::addColumn<QString>("mhz");
        // name, flags set, QSOBand text, expected MHz text
        const char* const table[][4] = {
            {"flag 1, two stops", "1", "14.074.00", "14.07400"},
            {"flag 1, one stop", "1", "7.1", "0.00071"},
            {"flag 1, third stop stays", "1", "1.2.3.4", "0.00123"},
            {"flag 2 like flag 1", "2", "14074.00", "14.07400"},
            {"flag 2, two stops", "2", "14.074.00", "14.07400"},
            {"flag 3, stop removed", "3", "14.074", "14.07400"},
            {"flag 3, kHz", "3", "14074", "14.07400"},
            {"flag 3, 80 m", "3", "3573", "3.57300"},
            {"flag 4, no stop removed", "4", "14.074", "14.07400"},
            {"flag 4, rounded down", "4", "7.0741249", "7.07412"},
            {"flag 4, rounded up", "4", "7.074126", "7.07413"},
            {"flag 4, no thousands separator", "4", "10368.1", "10368.10000"},
            {"flag 5", "5", "14.074.0", "14.07400"},
            {"flags 1 and 3: 1 decides", "13", "14.074.00", "14.07400"},
            {"flags 3 and 4: 3 decides", "34", "14074", "14.07400"},
            {"no flag: unchanged", "", "14.074.00", "14.074.00"},
            {"no flag: empty stays empty", "", "", ""},
            {"no flag: anything stays", "", "14,074 kHz", "14,074 kHz"},
        };
        // The columns are name, flag digits, input and expected text. For example, flag 3 reads
        // "14074" as kHz and gives "14.07400", and flag 4 rounds "7.0741249" to five decimals as
        // "7.07412".
        for (const auto& row : table)
            QTest::newRow(row[0]) << QString::fromLatin1(row[1]) << QString::fromLatin1(row[2])
                                  << QString::fromLatin1(row[3]);
    }
    void normaliseFrequency() {
        QFETCH(QString, flags);
        QFETCH(QString, qsoBand);
        QFETCH(QString, mhz);
        // When several flags are set, the rows expect the lowest-numbered one to decide, e.g. "13"
        // behaves like "1".
        QCOMPARE(NormaliseFrequency(qsoBand, flagsFrom(flags)), mhz);
    }

    void normaliseFrequencyRejectsNonNumbers_data() {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("qsoBand");
        // The error must name the text as it stood when reading failed. Under flag 1 that is after
        // the first stops were handled, so "14.074.MHz" is named as '14074MHz'.
        QTest::addColumn<QString>("named");
        // name, flags set, QSOBand text, the text the error names
        const char* const table[][4] = {
            {"flag 3, empty", "3", "", "''"},
            {"flag 4, comma", "4", "14,074", "'14,074'"},
            {"flag 1, letters", "1", "14.074.MHz", "'14074MHz'"},
            {"flag 4, two stops", "4", "14.074.00", "'14.074.00'"},
            {"flag 1, a third stop too many", "1", "1.2.3.4.5", "'123.4.5'"},
        };
        for (const auto& row : table)
            QTest::newRow(row[0]) << QString::fromLatin1(row[1]) << QString::fromLatin1(row[2])
                                  << QString::fromLatin1(row[3]);
    }
    void normaliseFrequencyRejectsNonNumbers() {
        QFETCH(QString, flags);
        QFETCH(QString, qsoBand);
        QFETCH(QString, named);
        try {
            const QString result = NormaliseFrequency(qsoBand, flagsFrom(flags));
            QFAIL(qPrintable(QStringLiteral("no error, gave '%1'").arg(result)));
        } catch (const Error& error) {
            // Only containment is checked, so the rest of the message may be worded freely.
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }
    }
};

// Runs the slots without a GUI application. The moc include supplies the Q_OBJECT code for a class
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBands)
#include "tst_bands.moc"
