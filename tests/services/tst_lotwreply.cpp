#include "services/LotwReply.h"
#include "services/TrustedQsl.h"

#include <QTest>

using namespace qslsync;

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
