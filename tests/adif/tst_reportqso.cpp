/*
 * Tests how ADIF reports are read and normalised. ReadReportTag takes one tag's value from a line.
 * ReadLotwLine gathers a record over lines up to <EOR>, while ReadEqslLine reads each line as a
 * whole record. NormaliseReportQso turns raw fields into a band in MHz, one mode and a checked
 * date and time, which UnmatchedLine prints. The helpers flatten each record to its "|"-joined raw
 * fields or to its unmatched line, so whole reports compare as string lists. Expected dates follow
 * the system locale, which initTestCase checks is dd.MM.yyyy.
 */
#include "TestProfile.h"

#include "adif/ReportQso.h"
#include "core/Error.h"
#include "core/TextFiles.h"

#include <QtTest>

using namespace qslsync;

namespace {

// The raw fields, as read and before normalisation.
QString rawFields(const ReportQso& r) {
    // The field order is call|band|mode|submode|date|time|iota|grid|state|county, as in the data
    // tables' comments. Empty fields leave adjacent bars, so "K1|||||||||" is a record holding
    // only its call.
    return QStringList{r.call,   r.band, r.mode, r.submode, r.qsoDateText,
                       r.timeOn, r.iota, r.grid, r.state,   r.county}
        .join(QLatin1Char('|'));
}

// Reads lines as the LoTW download does: a record is handled at its end and then emptied.
QStringList readLotw(const QStringList& lines) {
    QStringList records;
    ReportQso record;
    for (const QString& line : lines) {
        // The record is cleared after each finished one. LoTW lines only add fields, so without
        // the clear one QSO's grid or state would carry into the next.
        if (ReadLotwLine(record, line)) {
            records << rawFields(record);
            record.clear();
        }
    }
    return records;
}

// There is no clear here because ReadEqslLine empties the fields at each line itself. It gives a
// record only for a line that holds <CALL:.
QStringList readEqsl(const QStringList& lines) {
    QStringList records;
    ReportQso record;
    for (const QString& line : lines) {
        if (ReadEqslLine(record, line))
            records << rawFields(record);
    }
    return records;
}

// Every confirmation of a text, read and normalised in the given form, as its unmatched line.
QStringList normalisedLines(const QStringList& lines, ReportForm form) {
    QStringList result;
    ReportQso record;
    for (const QString& line : lines) {
        if (!ReadReportLine(form, record, line))
            continue;
        NormaliseReportQso(record, form);
        result << UnmatchedLine(record);
        // Only the LoTW form clears, for the same reason as in the two readers above.
        if (form == ReportForm::Lotw)
            record.clear();
    }
    return result;
}

} // namespace

class TestReportQso : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // If this check fails, QtTest skips every other slot, so no expected date is compared under a
    // different format.
    void initTestCase() {
        // The tests run with LC_ALL=ru_RU.UTF-8, whose short date format is dd.MM.yyyy.
        QCOMPARE(QLocale::system().dateFormat(QLocale::ShortFormat), QStringLiteral("dd.MM.yyyy"));
    }

    // The tag text includes "<" and ":", and the match is case-sensitive. The count gives how many
    // characters follow ">", cut off at the line's end, and the first occurrence on the line wins.
    // A typed read expects ":type" after the count.
    void readsTags_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("value");

        QTest::newRow("plain") << "<CALL:5>K1ABC<BAND:3>20M"
                               << "<BAND:" << false << true << "20M";
        QTest::newRow("comment after the value") << "<STATE:2>MA // Massachusetts"
                                                 << "<STATE:" << false << true << "MA";
        QTest::newRow("first of two counts") << "<CALL:3>AB1<CALL:3>CD2"
                                             << "<CALL:" << false << true << "AB1";
        // Ten characters are asked for but only five remain, so the value is those five.
        QTest::newRow("cut at the line's end") << "<CALL:10>K1ABC"
                                               << "<CALL:" << false << true << "K1ABC";
        // Length zero gives an empty value rather than the text of the next tag.
        QTest::newRow("length zero") << "<RST_RCVD:0><QSL_SENT:1>Y"
                                     << "<RST_RCVD:" << false << true << "";
        QTest::newRow("nothing after >") << "<CALL:5>"
                                         << "<CALL:" << false << true << "";
        QTest::newRow("absent") << "<CALL:5>K1ABC"
                                << "<GRIDSQUARE:" << false << false << "";
        QTest::newRow("case-sensitive") << "<call:5>K1ABC"
                                        << "<CALL:" << false << false << "";
        QTest::newRow("no > before the line's end") << "<CALL:5"
                                                    << "<CALL:" << false << false << "";
        QTest::newRow("typed") << "<CALL:2>K1<QSO_DATE:8:D>20260301<TIME_ON:4>1815"
                               << "<QSO_DATE:" << true << true << "20260301";
        QTest::newRow("typed, cut") << "<QSO_DATE:8:D>2026"
                                    << "<QSO_DATE:" << true << true << "2026";
        // A typed read needs a second colon. With none left on the line, the tag counts as absent.
        QTest::newRow("typed, no : before the line's end") << "<QSO_DATE:8>20260301"
                                                           << "<QSO_DATE:" << true << false << "";
        // Without ">" the typed tag is still present with an empty value, whereas the untyped
        // "<CALL:5" above counts as absent.
        QTest::newRow("typed, ends after the type") << "<QSO_DATE:8:D"
                                                    << "<QSO_DATE:" << true << true << "";
        // The length counts characters, not bytes: "Žoľo" is four characters.
        QTest::newRow("value not in Latin-1") << "<NAME:4>Žoľo<EOR>"
                                              << "<NAME:" << false << true << "Žoľo";
    }

    void readsTags() {
        QFETCH(QString, line);
        QFETCH(QString, tag);
        QFETCH(bool, typed);
        QFETCH(bool, present);
        QFETCH(QString, value);
        const auto read = ReadReportTag(line, tag, typed);
        QCOMPARE(read.has_value(), present);
        if (present)
            QCOMPARE(*read, value);
    }

    // When a length is not a plain number, an Error is thrown whose message holds the tag.
    void refusesLengthsThatAreNoNumber_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("typed");

        QTest::newRow("letters") << "<CALL:x5>K1ABC"
                                 << "<CALL:" << false;
        QTest::newRow("empty") << "<CALL:>K1ABC"
                               << "<CALL:" << false;
        QTest::newRow("sign") << "<CALL:-5>K1ABC"
                              << "<CALL:" << false;
        // Read untyped, the digits take in the colon and the type letter.
        QTest::newRow("typed date read untyped") << "<QSO_DATE:8:D>20260301"
                                                 << "<QSO_DATE:" << false;
        // Read typed, the length runs on to the colon inside <TIME_ON:4>, so it is no number.
        QTest::newRow("untyped date read typed") << "<QSO_DATE:8>20260301<TIME_ON:4>1815"
                                                 << "<QSO_DATE:" << true;
    }

    void refusesLengthsThatAreNoNumber() {
        QFETCH(QString, line);
        QFETCH(QString, tag);
        QFETCH(bool, typed);
        // QFAIL is reached only if nothing is thrown. Only Error is caught, so any other exception
        // also fails the test.
        try {
            ReadReportTag(line, tag, typed);
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(tag), qPrintable(error.message()));
        }
    }

    // LoTW tags are found in any case, and their values come out in capitals. A county's comma
    // becomes a dash, a later line overwrites a tag, and within one line the first occurrence
    // counts.
    void readsLotwLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("records");

        // call|band|mode|submode|date|time|iota|grid|state|county
        QTest::newRow("one tag per line, <EOR> alone")
            << "<CALL:5>K1ABC\n<BAND:3>20M\n<MODE:4>MFSK\n<SUBMODE:3>FT4\n<QSO_DATE:8>20260301\n"
               "<TIME_ON:6>181500\n<IOTA:6>NA-046\n<GRIDSQUARE:6>FN42AB\n<STATE:2>MA\n"
               "<CNTY:12>MA,MIDDLESEX\n<eor>"
            << QStringList{"K1ABC|20M|MFSK|FT4|20260301|181500|NA-046|FN42AB|MA|MA-MIDDLESEX"};
        QTest::newRow("tags on the <EOR> line belong to its record")
            << "<CALL:5>K1ABC\n<BAND:3>20M<MODE:2>CW<EOR>\n<CALL:4>G3AB<EOR>"
            << QStringList{"K1ABC|20M|CW|||||||", "G3AB|||||||||"};
        QTest::newRow("small letters, values come out in capitals")
            << "<call:5>k1abc<gridsquare:6>kn28aa<cnty:8>ny,kings<eor>"
            << QStringList{"K1ABC|||||||KN28AA||NY-KINGS"};
        QTest::newRow("a tag met again on a later line overwrites")
            << "<CALL:5>K1ABC\n<CALL:5>K1XYZ\n<EOR>" << QStringList{"K1XYZ|||||||||"};
        QTest::newRow("twice on one line, the first counts")
            << "<STATE:2>MA<STATE:2>NY<EOR>" << QStringList{"||||||||MA|"};
        // "<TIME_ON>" lacks the colon, so it is not the tag "<TIME_ON:".
        QTest::newRow("<TIME_ON without its colon holds no time")
            << "<CALL:2>K1<TIME_ON>1815<EOR>" << QStringList{"K1|||||||||"};
        // Tags are matched from "<" to ":", so STATION_CALLSIGN, MY_STATE, QSO_DATE_OFF, BAND_RX
        // and TIME_OFF fill nothing.
        QTest::newRow("other tags that end in the same letters")
            << "<STATION_CALLSIGN:6>N0CALL<MY_STATE:2>IL<APP_LoTW_MODEGROUP:4>DATA"
               "<QSO_DATE_OFF:8>20260302<BAND_RX:4>70CM<TIME_OFF:4>1200<EOR>"
            << QStringList{"|||||||||"};
        // A record is given out only at its <EOR>, so trailing lines without one are lost.
        QTest::newRow("no <EOR>, no record") << "<CALL:5>K1ABC\n<BAND:3>20M" << QStringList{};
    }

    void readsLotwLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, records);
        QCOMPARE(readLotw(text.split(QLatin1Char('\n'))), records);
    }

    // eQSL lines need upper-case tags and a <CALL:, and values keep their case. Only CALL,
    // QSO_DATE, TIME_ON, BAND, MODE and SUBMODE are read, and a USB or LSB submode is dropped.
    void readsEqslLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("records");

        // call|band|mode|submode|date|time|iota|grid|state|county
        QTest::newRow("one line, one record, values keep their case")
            << "<CALL:6>EA7abc<QSO_DATE:8:D>20260225<TIME_ON:4>1102<BAND:3>17m<MODE:3>FT8"
               "<GRIDSQUARE:6>IM87ab <EOR>"
            << QStringList{"EA7abc|17m|FT8||20260225|1102||||"};
        QTest::newRow("small-letter tags are not found")
            << "<call:5>K1ABC<qso_date:8:d>20260301<time_on:4>1815<band:3>20M<mode:3>FT8 <eor>"
            << QStringList{};
        QTest::newRow("a line without <CALL: holds no record")
            << "<EOH>\n<QSO_DATE:8:D>20260301<TIME_ON:4>1815<BAND:3>20M <EOR>" << QStringList{};
        QTest::newRow("fields are emptied at every line")
            << "<CALL:5>K1ABC<BAND:3>20M<MODE:3>FT8 <EOR>\n<CALL:4>G3AB <EOR>"
            << QStringList{"K1ABC|20M|FT8|||||||", "G3AB|||||||||"};
        // The last two lines have no <EOR> yet still give records, since each eQSL line stands
        // alone.
        QTest::newRow("USB and LSB submodes are emptied")
            << "<CALL:2>K1<MODE:3>SSB<SUBMODE:3>USB <EOR>\n<CALL:2>K2<MODE:3>SSB<SUBMODE:3>LSB\n"
               "<CALL:2>K3<MODE:4>MFSK<SUBMODE:3>FT4"
            << QStringList{"K1||SSB|||||||", "K2||SSB|||||||", "K3||MFSK|FT4||||||"};
        QTest::newRow("only the six tags are read")
            << "<CALL:2>K1<GRIDSQUARE:4>FN42<STATE:2>MA<IOTA:6>NA-046"
            << QStringList{"K1|||||||||"};
    }

    void readsEqslLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, records);
        QCOMPARE(readEqsl(text.split(QLatin1Char('\n'))), records);
    }

    // The unmatched line holds the date in the locale's short format, the time as HH:mm, the call,
    // the band in MHz and the mode.
    void normalises_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("unmatched");

        const int lotw = int(ReportForm::Lotw);
        const int eqsl = int(ReportForm::Eqsl);
        // The example of an unmatched confirmation on a day.month.year system.
        QTest::newRow("listed line") << lotw
                                     << "<CALL:5>XX1XX<BAND:3>20M<MODE:3>FT8<QSO_DATE:8>20250121"
                                        "<TIME_ON:4>1405<EOR>"
                                     << "21.01.2025 14:05 XX1XX 14 FT8";
        // The seconds are dropped from 123456. 2024 is a leap year, so 29 February is accepted,
        // and 80M becomes 3.5.
        QTest::newRow("seconds ignored") << lotw
                                         << "<CALL:2>K1<BAND:3>80M<MODE:2>CW<QSO_DATE:8>20240229"
                                            "<TIME_ON:6>123456<EOR>"
                                         << "29.02.2024 12:34 K1 3.5 CW";
        QTest::newRow("eQSL band in small letters")
            << eqsl << "<CALL:2>K1<BAND:4>70cm<MODE:2>FM<QSO_DATE:8:D>20260101<TIME_ON:4>0000"
            << "01.01.2026 00:00 K1 432 FM";
        // 2190M has no MHz entry, so its band name is printed as it stands.
        QTest::newRow("band outside the table keeps its name")
            << lotw << "<CALL:2>K1<BAND:5>2190M<MODE:2>CW<QSO_DATE:8>20260101<TIME_ON:4>2359<EOR>"
            << "01.01.2026 23:59 K1 2190M CW";
        QTest::newRow("PSK with PSK31 gives BPSK31")
            << lotw
            << "<CALL:2>K1<BAND:3>20M<MODE:3>PSK<SUBMODE:5>PSK31<QSO_DATE:8>20260101"
               "<TIME_ON:4>1000<EOR>"
            << "01.01.2026 10:00 K1 14 BPSK31";
        QTest::newRow("eQSL PSK with PSK63 gives BPSK63")
            << eqsl
            << "<CALL:2>K1<BAND:3>20M<MODE:3>PSK<SUBMODE:5>PSK63<QSO_DATE:8:D>20260101"
               "<TIME_ON:4>1000"
            << "01.01.2026 10:00 K1 14 BPSK63";
        QTest::newRow("BPSK31 unchanged")
            << lotw << "<CALL:2>K1<BAND:3>20M<MODE:6>BPSK31<QSO_DATE:8>20260101<TIME_ON:4>1000<EOR>"
            << "01.01.2026 10:00 K1 14 BPSK31";
        QTest::newRow("CONTESTI gives CONTEST")
            << lotw
            << "<CALL:2>K1<BAND:3>20M<MODE:8>CONTESTI<QSO_DATE:8>20260101<TIME_ON:4>1000<EOR>"
            << "01.01.2026 10:00 K1 14 CONTEST";
        // LoTW keeps the USB submode, while eQSL has already dropped it on reading, so the same
        // pair gives SSB there.
        QTest::newRow("LoTW SSB with USB gives USB")
            << lotw
            << "<CALL:2>K1<BAND:3>20M<MODE:3>SSB<SUBMODE:3>USB<QSO_DATE:8>20260101"
               "<TIME_ON:4>1000<EOR>"
            << "01.01.2026 10:00 K1 14 USB";
        QTest::newRow("eQSL SSB with USB gives SSB")
            << eqsl
            << "<CALL:2>K1<BAND:3>20M<MODE:3>SSB<SUBMODE:3>USB<QSO_DATE:8:D>20260101"
               "<TIME_ON:4>1000"
            << "01.01.2026 10:00 K1 14 SSB";
        QTest::newRow("LoTW MFSK stays MFSK")
            << lotw << "<CALL:2>K1<BAND:3>20M<MODE:4>MFSK<QSO_DATE:8>20260101<TIME_ON:4>1000<EOR>"
            << "01.01.2026 10:00 K1 14 MFSK";
        // A bare MFSK from eQSL is taken as FT4, while LoTW leaves it as MFSK.
        QTest::newRow("eQSL MFSK gives FT4")
            << eqsl << "<CALL:2>K1<BAND:3>20M<MODE:4>MFSK<QSO_DATE:8:D>20260101<TIME_ON:4>1000"
            << "01.01.2026 10:00 K1 14 FT4";
        QTest::newRow("LoTW MFSK with FT8 gives FT8")
            << lotw
            << "<CALL:2>K1<BAND:3>20M<MODE:4>MFSK<SUBMODE:3>FT8<QSO_DATE:8>20260101"
               "<TIME_ON:4>1000<EOR>"
            << "01.01.2026 10:00 K1 14 FT8";
        QTest::newRow("eQSL MFSK with FT8 gives FT8")
            << eqsl
            << "<CALL:2>K1<BAND:3>20M<MODE:4>MFSK<SUBMODE:3>FT8<QSO_DATE:8:D>20260101"
               "<TIME_ON:4>1000"
            << "01.01.2026 10:00 K1 14 FT8";
    }

    // Each row is a single line, so the eQSL lines need no <EOR>.
    void normalises() {
        QFETCH(int, form);
        QFETCH(QString, line);
        QFETCH(QString, unmatched);
        QCOMPARE(normalisedLines({line}, ReportForm(form)), QStringList{unmatched});
    }

    // Times are read as HHMM, so 2400 and 2460 are out of range. Dates are read as yyyyMMdd and
    // must be real calendar days.
    void refusesBadTimesAndDates_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("date");

        QTest::newRow("minute 60") << "2460"
                                   << "20260101";
        QTest::newRow("hour 24") << "2400"
                                 << "20260101";
        QTest::newRow("letters in the time") << "12ab"
                                             << "20260101";
        QTest::newRow("no time") << ""
                                 << "20260101";
        QTest::newRow("no date") << "1200"
                                 << "";
        QTest::newRow("month 13") << "1200"
                                  << "20261301";
        QTest::newRow("29 February of a common year") << "1200"
                                                      << "20230229";
        QTest::newRow("day 0") << "1200"
                               << "20260100";
    }

    void refusesBadTimesAndDates() {
        QFETCH(QString, time);
        QFETCH(QString, date);
        // The record is built directly, without reading, so the refusal must come from
        // NormaliseReportQso. The Error is expected to name the call in both forms.
        for (const ReportForm form : {ReportForm::Lotw, ReportForm::Eqsl}) {
            ReportQso record;
            record.call = QStringLiteral("K1ABC");
            record.band = QStringLiteral("20M");
            record.mode = QStringLiteral("FT8");
            record.timeOn = time;
            record.qsoDateText = date;
            try {
                NormaliseReportQso(record, form);
                QFAIL("no error");
            } catch (const Error& error) {
                QVERIFY2(error.message().contains(QLatin1String("K1ABC")),
                         qPrintable(error.message()));
            }
        }
    }

    // The reports as the services write them, read from the first line to the last.
    void readsRealReports_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("form");
        QTest::addColumn<QStringList>("unmatched");

        // The bands 2M and 15M come out as 144 and 21, and W5SAT's 231959 is shown without seconds
        // as 23:19.
        QTest::newRow("LoTW report")
            << "lotw-report.adi" << int(ReportForm::Lotw)
            << QStringList{"01.03.2026 18:15 K1ABC 14 FT8", "28.02.2026 09:30 DL1XYZ 7 FT4",
                           "15.02.2026 23:19 W5SAT 144 FM", "10.02.2026 00:45 K2NY 3.5 BPSK31",
                           "01.02.2026 12:00 G3AB 21 CW"};
        // EA7ssb keeps its small letters because eQSL values keep their case. The PSK line with
        // PSK31 becomes BPSK31.
        QTest::newRow("eQSL inbox")
            << "eqsl-inbox.adi" << int(ReportForm::Eqsl)
            << QStringList{"01.03.2026 18:15 K1ABC 14 FT8", "25.02.2026 11:02 EA7ssb 18 SSB",
                           "20.02.2026 07:45 JA1FT 21 FT4", "18.02.2026 21:30 VK3JS 14 JS8",
                           "12.02.2026 19:00 OK1PS 10 BPSK31"};
    }

    void readsRealReports() {
        QFETCH(QString, file);
        QFETCH(int, form);
        QFETCH(QStringList, unmatched);
        QCOMPARE(normalisedLines(ReadTextLines(TestDataFile(file)), ReportForm(form)), unmatched);
    }

    // These are the raw LoTW fields from the shipped report, checked before any normalising. The
    // second record is not checked here.
    void readsLotwLocationFields() {
        const QStringList records = readLotw(ReadTextLines(TestDataFile("lotw-report.adi")));
        QCOMPARE(records.size(), 5);
        QCOMPARE(records[0], "K1ABC|20M|FT8||20260301|181500||FN42AB|MA|MA-MIDDLESEX");
        QCOMPARE(records[2], "W5SAT|2M|FM||20260215|231959||EM12KX|TX|TX-DALLAS");
        QCOMPARE(records[3], "K2NY|80M|PSK|PSK31|20260210|004500|||NY|NY-KINGS");
        QCOMPARE(records[4], "G3AB|15M|CW||20260201|120000|EU-005|IO91WM||");
    }
};

QTEST_GUILESS_MAIN(TestReportQso)
#include "tst_reportqso.moc"
