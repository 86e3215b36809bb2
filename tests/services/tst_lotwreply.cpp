/*
 * Tests JudgeLotwReply, which reads a LoTW upload page and returns whether the upload was accepted
 * and a reason. Each row of verdict_data is checked by verdict, using the password s3cr&t.
 * passwordMaskedInEveryForm uses s3cr&t+é, whose reserved characters and non-ASCII letter change
 * under every escaping scheme. That test checks that each echoed form of the password is masked in
 * the reason.
 */
#include "core/Error.h"
#include "services/LotwReply.h"

#include <QTest>

using namespace qslsync;

class TestLotwReply : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows set the rules. A .UPL. comment decides the verdict, and blanks inside it are
    // optional. The upload heading alone counts as acceptance only in its exact case. A
    // rejection's reason is the .UPLMESSAGE. text or, without one, the page's first lines of text.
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
        // With no message, the page's text is used with its tags dropped, its entities read and
        // its blanks collapsed. Four lines are kept: title, two paragraphs and line four. The
        // style rule, the empty line and line five do not appear.
        QTest::newRow("rejected without a message: the page's first lines")
            << "<html><head><title>LoTW</title><style>p {color: red}</style></head>\n"
               "<body><!-- .UPL. rejected -->\n<p>Your file could not be read &amp; was "
               "discarded.</p>\n\n<p>Try   again.</p><p>line four</p><p>line five</p></body>"
            << false << "LoTW\nYour file could not be read & was discarded.\nTry again.\nline four";
        QTest::newRow("error page without a verdict")
            << "<html><body><h2>Service Unavailable</h2></body></html>" << false
            << "Service Unavailable";
        QTest::newRow("empty reply") << "" << false << "LoTW sent an empty reply";
        // Only the password is masked; the login stays. The mask is four asterisks whatever the
        // password's length.
        QTest::newRow("echoed password is masked")
            << "<!-- .UPL. rejected --><!-- .UPLMESSAGE. bad login n0call/s3cr&t -->" << false
            << "bad login n0call/****";
        // The password is masked before the reason is cut. Here 396 x's, a blank and the
        // four-asterisk mask make 401 characters. Cutting at 400 leaves three asterisks and an
        // ellipsis, so no part of the password survives the cut.
        QTest::newRow("password across the cut of a long reason")
            << QString(QStringLiteral("<p>") + QString(396, u'x') + QStringLiteral(" s3cr&t</p>"))
            << false << QString(QString(396, u'x') + QStringLiteral(" ***") + QStringLiteral("…"));
    }
    void verdict() {
        QFETCH(QString, reply);
        QFETCH(bool, accepted);
        QFETCH(QString, reason);
        // Each row's expected reason is checked against masking of this password.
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
        // The %1 slot puts each echo inside the .UPLMESSAGE. comment, so the reason is taken from
        // the message.
        const QString rejected = QStringLiteral("<!-- .UPL. rejected --><!-- .UPLMESSAGE. %1 -->");
        QTest::newRow("HTML-escaped")
            << rejected.arg("bad login s3cr&amp;t+\u00e9") << "bad login ****";
        // The same password is written with &, + and é escaped by name, decimal or hexadecimal,
        // mixing upper and lower case.
        QTest::newRow("escapes by name, decimal and hexadecimal, in either case")
            << rejected.arg("a s3cr&AMP;t+&#233; b s3cr&#38;t&#43;&#xE9; c s3cr&#X26;t+&#xe9;")
            << "a **** b **** c ****";
        // Here & is %26, + is %2B and é is its UTF-8 bytes %C3%A9, written in upper and then lower
        // case.
        QTest::newRow("percent-encoded, either case")
            << rejected.arg("bad login s3cr%26t%2B%C3%A9 or s3cr%26t%2b%c3%a9")
            << "bad login **** or ****";
        QTest::newRow("page text, escaped")
            << "<!-- .UPL. rejected --><p>bad login s3cr&amp;t+\u00e9</p>"
            << "bad login ****";
        // Reading the page's entities once leaves s3cr&amp;t+é, the HTML-escaped form, which must
        // still be masked.
        QTest::newRow("page text, escaped twice") << "<!-- .UPL. rejected --><p>bad login "
                                                     "s3cr&amp;amp;t+\u00e9</p>"
                                                  << "bad login ****";
    }
    void passwordMaskedInEveryForm() {
        QFETCH(QString, reply);
        QFETCH(QString, reason);
        // The password holds &, + and é so that every escaping scheme changes it.
        const LotwVerdict verdict = JudgeLotwReply(reply, QStringLiteral("s3cr&t+\u00e9"));
        QVERIFY(!verdict.accepted);
        QCOMPARE(verdict.reason, reason);
    }
};

QTEST_GUILESS_MAIN(TestLotwReply)
#include "tst_lotwreply.moc"
