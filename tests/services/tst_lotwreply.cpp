#include "core/Error.h"
#include "services/LotwReply.h"
#include "services/TrustedQsl.h"
#include "services/TrustedQslSignedFile.h"

#include <QTest>
#include <zlib.h>

using namespace qslsync;

namespace {

// The text as a gzip file, as TrustedQSL packs its signed files.
QByteArray Gzip(const QByteArray& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray packed(int(deflateBound(&stream, uLong(text.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

} // namespace

class TestLotwReply : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void verdict_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reason");

        QTest::newRow("accepted comment") << "<h1>Logbook File Upload</h1>\n<!-- .UPL. accepted "
                                             "-->\n<!-- .UPLMESSAGE. File queued for processing "
                                             "-->"
                                          << true << "";
        QTest::newRow("rejected under the same heading")
            << "<h1>Logbook File Upload</h1>\n<!-- .UPL. rejected -->\n<!-- .UPLMESSAGE. "
               "Username/password incorrect -->\n<p>Username/password incorrect</p>"
            << false << "Username/password incorrect";
        QTest::newRow("comment without blanks") << "<!--.UPL.accepted-->" << true << "";
        QTest::newRow("heading only") << "<title>Logbook File Upload</title>OK" << true << "";
        QTest::newRow("heading in another case counts for nothing")
            << "<h1>logbook file upload</h1>" << false << "logbook file upload";
        QTest::newRow("rejected without a message: the page's first lines")
            << "<html><head><title>LoTW</title><style>p {color: red}</style></head>\n"
               "<body><!-- .UPL. rejected -->\n<p>Your file could not be read &amp; was "
               "discarded.</p>\n\n<p>Try   again.</p><p>line four</p><p>line five</p></body>"
            << false << "LoTW\nYour file could not be read & was discarded.\nTry again.\nline four";
        QTest::newRow("error page without a verdict")
            << "<html><body><h2>Service Unavailable</h2></body></html>" << false
            << "Service Unavailable";
        QTest::newRow("empty reply") << "" << false << "LoTW sent an empty reply";
        QTest::newRow("echoed password is masked")
            << "<!-- .UPL. rejected --><!-- .UPLMESSAGE. bad login n0call/s3cr&t -->" << false
            << "bad login n0call/****";
        QTest::newRow("password across the cut of a long reason")
            << QString(QStringLiteral("<p>") + QString(396, u'x') + QStringLiteral(" s3cr&t</p>"))
            << false << QString(QString(396, u'x') + QStringLiteral(" ***") + QStringLiteral("…"));
    }
    void verdict() {
        QFETCH(QString, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, reason);
        const LotwVerdict verdict = JudgeLotwReply(reply, QStringLiteral("s3cr&t"));
        QCOMPARE(verdict.accepted, accepted);
        QCOMPARE(verdict.reason, reason);
    }

    // A reply may echo the password as typed, HTML-escaped or percent-encoded, in any case of
    // the escapes; none of these survives into the reason, also not once the page's own
    // escapes are read.
    void passwordMaskedInEveryForm_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("reason");
        const QString rejected = QStringLiteral("<!-- .UPL. rejected --><!-- .UPLMESSAGE. %1 -->");
        QTest::newRow("HTML-escaped")
            << rejected.arg("bad login s3cr&amp;t+\u00e9") << "bad login ****";
        QTest::newRow("escapes by name, decimal and hexadecimal, in either case")
            << rejected.arg("a s3cr&AMP;t+&#233; b s3cr&#38;t&#43;&#xE9; c s3cr&#X26;t+&#xe9;")
            << "a **** b **** c ****";
        QTest::newRow("percent-encoded, either case")
            << rejected.arg("bad login s3cr%26t%2B%C3%A9 or s3cr%26t%2b%c3%a9")
            << "bad login **** or ****";
        QTest::newRow("page text, escaped")
            << "<!-- .UPL. rejected --><p>bad login s3cr&amp;t+\u00e9</p>"
            << "bad login ****";
        QTest::newRow("page text, escaped twice") << "<!-- .UPL. rejected --><p>bad login "
                                                     "s3cr&amp;amp;t+\u00e9</p>"
                                                  << "bad login ****";
    }
    void passwordMaskedInEveryForm() {
        QFETCH(QString, reply);
        QFETCH(QString, reason);
        const LotwVerdict verdict = JudgeLotwReply(reply, QStringLiteral("s3cr&t+\u00e9"));
        QVERIFY(!verdict.accepted);
        QCOMPARE(verdict.reason, reason);
    }

    // The signed file tells which exported QSOs TrustedQSL signed: only its contact records
    // count (not the station's call), tag names in any case, values by their length; a QSO is
    // matched by call, date, time to the minute and band, its mode only choosing between twins.
    void signedQsosAmongTheExported() {
        const QByteArray signedText =
            "<TQSL_IDENT:4>test\n<Rec_Type:8>tSTATION<CALL:5>W1STN<eor>\n"
            "<rec_type:8>tcontact<call:5>k1abc<band:3>20m<mode:3>FT4<qso_date:10>2024-03-15"
            "<qso_time:9>12:00:59Z<sign_lotw_v2.0:15:6>ab<CALL:5>ZZ9ZZ<eor>\n"
            "<Rec_Type:8>tCONTACT<CALL:5>DL1XY<BAND:3>40M<MODE:2>CW<QSO_DATE:10>2024-03-16"
            "<QSO_TIME:9>08:30:00Z<eor>\n";
        const QList<QsoIdentity> signedQsos = ReadSignedQsos(Gzip(signedText));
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
        QCOMPARE(exported.size(), 5);
        QCOMPARE(SignedAmong(exported, signedQsos), (QList<bool>{true, false, false, false, true}));
        QCOMPARE(QsoText(exported[0]), QStringLiteral("K1ABC 2024-03-15 12:00 20M FT4"));
    }

    void signedFileNotGzip() {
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
    void signedFileBesideTheInput() {
        QFETCH(QString, adif);
        QFETCH(QString, signedFile);
        QCOMPARE(SignedFilePath(adif), signedFile);
    }
};

QTEST_GUILESS_MAIN(TestLotwReply)
#include "tst_lotwreply.moc"
