// TrustedQSL as the LoTW upload meets it: the station locations of its station file, where that
// file is, and what its signed file holds of the QSOs exported for it.
#include "SeamGuard.h"
#include "TestProfile.h"
#include "core/Error.h"
#include "services/TrustedQsl.h"
#include "services/TrustedQslSignedFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

using namespace qslsync;

namespace {

// The text as a gzip file, as TrustedQSL packs its signed files.
QByteArray Gzip(const QByteArray& text) {
    // Zero-initialising the stream leaves zalloc, zfree and opaque null, so zlib uses its own
    // memory functions.
    z_stream stream{};
    // Adding 16 to MAX_WBITS makes deflate write a gzip header and trailer instead of the zlib
    // wrapper.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the most space the packed text can need, so one deflate call with
    // Z_FINISH can finish the whole stream into this buffer.
    QByteArray packed(int(deflateBound(&stream, uLong(text.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer down to the bytes deflate actually wrote.
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

} // namespace

class TestTrustedQsl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stationLocations_data();
    void stationLocations();
    void stationFile();

    // The signed file tells which exported QSOs TrustedQSL signed: only its contact records
    // count (not the station's call), tag names in any case, values by their length; a QSO is
    // matched by call, date, time to the minute and band, its mode only choosing between twins.
    void signedQsosAmongTheExported() {
        // W1STN is the station record's call, not a contact. In the second record, the signature's
        // length of 15 covers 'ab<CALL:5>ZZ9ZZ', so that CALL is part of a value and the contact's
        // call stays k1abc.
        const QByteArray signedText =
            "<TQSL_IDENT:4>test\n<Rec_Type:8>tSTATION<CALL:5>W1STN<eor>\n"
            "<rec_type:8>tcontact<call:5>k1abc<band:3>20m<mode:3>FT4<qso_date:10>2024-03-15"
            "<qso_time:9>12:00:59Z<sign_lotw_v2.0:15:6>ab<CALL:5>ZZ9ZZ<eor>\n"
            "<Rec_Type:8>tCONTACT<CALL:5>DL1XY<BAND:3>40M<MODE:2>CW<QSO_DATE:10>2024-03-16"
            "<QSO_TIME:9>08:30:00Z<eor>\n";
        const QList<QsoIdentity> signedQsos = ReadSignedQsos(Gzip(signedText));
        // Two contacts are read: k1abc on 20m and DL1XY on 40M.
        QCOMPARE(signedQsos.size(), 2);
        const QByteArray adif =
            "<ADIF_VERS:3>3.0<CALL:5>W1AW<EOH>\n"
            "<CALL:5>K1ABC<QSO_DATE:8>20240315<TIME_ON:4>1200<BAND:3>20M<MODE:4>MFSK"
            "<SUBMODE:3>FT4<EOR>\n"
            "<CALL:5>W1STN<QSO_DATE:8>20240315<TIME_ON:4>1200<BAND:3>20M<MODE:3>FT8<EOR>\n"
            "<CALL:5>K1ABC<QSO_DATE:8>20240315<TIME_ON:4>1201<BAND:3>20M<MODE:3>FT8<EOR>\n"
            "<CALL:5>DL1XY<QSO_DATE:8>20240316<TIME_ON:4>0830<BAND:3>40M<MODE:3>SSB<EOR>\n"
            "<CALL:5>DL1XY<QSO_DATE:8>20240316<TIME_ON:4>0830<BAND:3>40M<MODE:2>CW<EOR>\n";
        const QList<QsoIdentity> exported = ReadExportedQsos(adif);
        // The header's W1AW before <EOH> is not a QSO, which leaves five records.
        QCOMPARE(exported.size(), 5);
        // K1ABC at 1200 with submode FT4 matches the signed 12:00:59 contact. W1STN is only the
        // station, and K1ABC at 1201 is off by a minute. The two DL1XY records share call, date,
        // time and band, so the signed mode CW picks the last one.
        QCOMPARE(SignedAmong(exported, signedQsos), (QList<bool>{true, false, false, false, true}));
        // The submode FT4 appears in place of the mode MFSK, with the date dashed and the time cut
        // to the minute.
        QCOMPARE(QsoText(exported[0]), QStringLiteral("K1ABC 2024-03-15 12:00 20M FT4"));
    }

    void signedFileNotGzip() {
        // Reaching QFAIL would mean the plain text was read without an Error being thrown.
        try {
            ReadSignedQsos("<Rec_Type:8>tCONTACT<CALL:5>K1ABC<eor>");
            QFAIL("read a file that is no gzip file");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QLatin1String("gzip")), qPrintable(error.message()));
        }
    }

    void signedFileBesideTheInput_data() {
        QTest::addColumn<QString>("adif");
        QTest::addColumn<QString>("signedFile");
        QTest::newRow("export") << "/home/op/Morvex_Log/LoTW Logs/LoTW_ADIF_20250101120000.adi"
                                << "/home/op/Morvex_Log/LoTW Logs/LoTW_ADIF_20250101120000.tq8";
        QTest::newRow("dots in folder and name") << "/a.b/log.v2.adi"
                                                 << "/a.b/log.v2.tq8";
        QTest::newRow("no extension") << "/a.b/log"
                                      << "/a.b/log.tq8";
    }
    // Only the last extension of the file name is replaced by .tq8, and a name without one gets
    // .tq8 added; dots in a folder name do not count.
    void signedFileBesideTheInput() {
        QFETCH(QString, adif);
        QFETCH(QString, signedFile);
        QCOMPARE(SignedFilePath(adif), signedFile);
    }
};

// A name is taken from <StationData name="..."> exactly as written, and only the first one on a
// line. Leading blanks and CR LF are allowed, duplicates are kept in file order, and an empty name
// gives an empty entry. A lower-case tag, another attribute before name, single quotes or
// StationData not directly after < give nothing. A UTF-8 byte-order mark is skipped.
void TestTrustedQsl::stationLocations_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Home and Portable")
        << QByteArray("<StationDataFile>\n<StationData name=\"Home\">\n</StationData>\n"
                      "<StationData name=\"Portable\">\n</StationDataFile>\n")
        << QStringList{QStringLiteral("Home"), QStringLiteral("Portable")};
    QTest::newRow("indented, CR LF, duplicates in file order")
        << QByteArray("  <StationData name=\"Zulu\">\r\n\t<StationData name=\"Alpha\">\r\n"
                      "<StationData name=\"Zulu\">\r\n")
        << QStringList{QStringLiteral("Zulu"), QStringLiteral("Alpha"), QStringLiteral("Zulu")};
    QTest::newRow("names as written, first match of a line")
        << QByteArray("<StationData name=\"A &amp; B\"><StationData name=\"Second\">\n"
                      "<StationData name=\"\">\n")
        << QStringList{QStringLiteral("A &amp; B"), QString()};
    QTest::newRow("letter case and other attributes")
        << QByteArray("<stationdata name=\"lower\">\n<StationData id=\"1\" name=\"Later\">\n"
                      "<StationData name='single'>\n<CALL>StationData name=\"x\"</CALL>\n")
        << QStringList();
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF<StationData name=\"Z\xC3\xBCrich\">\n")
        << QStringList{QStringLiteral("Z\u00FCrich")};
}

void TestTrustedQsl::stationLocations() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/station_data");
    QVERIFY(WriteFile(file, content));
    // Each row's bytes are written unchanged to a file, and the file is read back by its name.
    QCOMPARE(ReadStationLocations(file), expected);
}

// A station file that does not exist gives an empty list, not an error. The file's place comes
// from TQSLDIR when that has a value, and otherwise from the .tqsl folder under HOME.
void TestTrustedQsl::stationFile() {
#ifdef Q_OS_WIN
    QSKIP("Linux's ~/.tqsl; Windows' %APPDATA% is in tests/win32/tst_registryprofile");
#endif
    QTemporaryDir dir;
    QCOMPARE(ReadStationLocations(dir.path() + QStringLiteral("/missing")), QStringList());
    {
        const SeamGuard tqslDir(EnvironmentVariable("TQSLDIR"),
                                QFile::encodeName(dir.path() + QStringLiteral("/tq")));
        QCOMPARE(StationDataFile(), dir.path() + QStringLiteral("/tq/station_data"));
    }
    const SeamGuard noTqslDir(EnvironmentVariable("TQSLDIR"), std::optional<QByteArray>());
    const SeamGuard home(EnvironmentVariable("HOME"), QFile::encodeName(dir.path()));
    QCOMPARE(StationDataFile(), dir.path() + QStringLiteral("/.tqsl/station_data"));
}

QTEST_GUILESS_MAIN(TestTrustedQsl)
#include "tst_trustedqsl.moc"
