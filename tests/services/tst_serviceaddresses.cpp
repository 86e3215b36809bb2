// The addresses the program reaches and the link it follows, built from the settings' base
// addresses: every query value arrives as typed, and nothing from outside can add a host.
#include "services/ServiceAddresses.h"
#include "services/ServiceSettings.h"

#include <QTest>
#include <QUrlQuery>

using namespace qslsync;

namespace {

// The settings with every service at that address.
ServiceSettings servicesAt(const char* base) {
    // Gives one base address to all three services, so each builder's output can be compared as
    // text.
    ServiceSettings services;
    services.lotw = services.eqsl = services.clubLog = QLatin1String(base);
    return services;
}

} // namespace

class TestServiceAddresses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows give the exact encoded address. The items are login, password, qso_query=1 and
    // qso_qsldetail=yes, then qso_startdate and qso_enddate only when there is an interval, and
    // qso_qslsince last.
    void lotwReportAddress_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("interval");
        QTest::addColumn<QString>("expected");
        const QString path = QStringLiteral("https://lotw.example/lotwuser/lotwreport.adi?");
        QTest::newRow("interval") << "n0call"
                                  << "demo-lotw-pass" << true
                                  << path + "login=n0call&password=demo-lotw-pass&qso_query=1&"
                                            "qso_qsldetail=yes&qso_startdate=2024-03-01&"
                                            "qso_enddate=2024-03-31&qso_qslsince=2024-01-01";
        QTest::newRow("no interval")
            << "n0call"
            << "pw" << false
            << path + "login=n0call&password=pw&qso_query=1&qso_qsldetail=yes&"
                      "qso_qslsince=2024-01-01";
        // A blank becomes %20, '/' %2F, '&' %26, '=' %3D, '+' %2B, '%' %25 and '#' %23, and é
        // becomes its UTF-8 bytes %C3%A9. No value can therefore start a new item or a fragment.
        QTest::newRow("values that would break the query are encoded")
            << "n0 call/p"
            << "a&b=c+d %e#é" << false
            << path + "login=n0%20call%2Fp&password=a%26b%3Dc%2Bd%20%25e%23%C3%A9&qso_query=1&"
                      "qso_qsldetail=yes&qso_qslsince=2024-01-01";
        // An empty password still gives an empty password= item.
        QTest::newRow("only a user name") << "n0call"
                                          << "" << false
                                          << path + "login=n0call&password=&qso_query=1&"
                                                    "qso_qsldetail=yes&qso_qslsince=2024-01-01";
    }
    void lotwReportAddress() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, interval);
        QFETCH(QString, expected);
        // The fields are the since date, the interval flag, and the interval's first and last
        // dates; 2024-01-01 becomes qso_qslsince.
        DownloadInputs inputs{QDate(2024, 1, 1), interval, QDate(2024, 3, 1), QDate(2024, 3, 31)};
        const QUrl url =
            LotwReportAddress(servicesAt("https://lotw.example"), user, password, inputs);
        // toEncoded gives the exact text sent, so the comparison covers encoding as well as item
        // order.
        QCOMPARE(QString::fromLatin1(url.toEncoded()), expected);
    }

    void eqslInboxAddress_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("interval");
        QTest::addColumn<QString>("expected");
        // Username comes first, then Password, then the optional limits, then RcvdSince as
        // yyyyMMdd.
        const QString start =
            QStringLiteral("https://eqsl.example/qslcard/DownloadInbox.cfm?Username=N0CALL&");
        // eQSL reads the QSO date limits as MM/DD/YYYY only.
        QTest::newRow("interval") << "pw" << true
                                  << start + "Password=pw&LimitDateLo=03%2F01%2F2024&"
                                             "LimitDateHi=03%2F31%2F2024&RcvdSince=20240101";
        QTest::newRow("no interval") << "pw" << false << start + "Password=pw&RcvdSince=20240101";
        // The RcvdSince typed into the password stays inside the encoded value, which leaves a
        // single real RcvdSince item.
        QTest::newRow("values that would break the query are encoded")
            << "p&RcvdSince=1+%" << false
            << start + "Password=p%26RcvdSince%3D1%2B%25&RcvdSince=20240101";
    }
    void eqslInboxAddress() {
        QFETCH(QString, password);
        QFETCH(bool, interval);
        QFETCH(QString, expected);
        const DownloadInputs inputs{QDate(2024, 1, 1), interval, QDate(2024, 3, 1),
                                    QDate(2024, 3, 31)};
        const QUrl url = EqslInboxAddress(servicesAt("https://eqsl.example"),
                                          QStringLiteral("N0CALL"), password, inputs);
        QCOMPARE(QString::fromLatin1(url.toEncoded()), expected);
    }

    // Each row gives page lines and the path EqslLinkPath should return; the leading .. is dropped
    // so the path starts at its '/'.
    void eqslLinkPath_data() {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QString>("path"); // empty: no link
        QTest::newRow("eQSL's page")
            << QStringList{"<HTML><BODY>",
                           "Your ADIF log file has been built and contains 5 records.",
                           "<UL>",
                           "<LI><A HREF=\"../downloadedfiles/N0CALL1.adi\">.ADI file</A>",
                           "<LI><A HREF=\"../files/abc.txt\">.TXT file</A>",
                           "</UL></BODY></HTML>"}
            << "/downloadedfiles/N0CALL1.adi";
        QTest::newRow("relative link")
            << QStringList{"<A HREF=\"../files/abc.adi\">x</A>"} << "/files/abc.adi";
        // The last link on the page wins.
        QTest::newRow("two links: the later one")
            << QStringList{"<A HREF=\"../a/first.adi\">", "text", "<A HREF=\"../b/second.adi\">"}
            << "/b/second.adi";
        // Without HREF=" the text is taken from index 7. 1234567 is skipped and /inbox/x.adi
        // remains, ending before the closing quote.
        QTest::newRow("no reference marker: from the eighth character")
            << QStringList{"1234567/inbox/x.adi\">"} << "/inbox/x.adi";
        // Everything after the first .adi is cut, so ?y=z.adi is lost.
        QTest::newRow("cut after the first .adi")
            << QStringList{"<A HREF=\"../d/x.adi?y=z.adi\">"} << "/d/x.adi";
        QTest::newRow("no link") << QStringList{"Error: No such Username/Password found"} << "";
        // Links that name or could reach another host are refused: an absolute address, a leading
        // //, user info with @, or backslashes.
        QTest::newRow("another host")
            << QStringList{"<A HREF=\"https://evil.example/x.adi\">"} << "";
        QTest::newRow("host behind //") << QStringList{"<A HREF=\"..//evil.example/x.adi\">"} << "";
        QTest::newRow("user info") << QStringList{"<A HREF=\"../me@evil.example/x.adi\">"} << "";
        QTest::newRow("backslash") << QStringList{"<A HREF=\"../a\\evil.example\\x.adi\">"} << "";
        // When the last link is refused the result is no link at all, not the earlier good one.
        QTest::newRow("a refused later link is no link")
            << QStringList{"<A HREF=\"../a/good.adi\">", "<A HREF=\"https://evil.example/x.adi\">"}
            << "";
    }
    void eqslLinkPath() {
        QFETCH(QStringList, page);
        QFETCH(QString, path);
        // The path must match, and an empty expected path means no value at all rather than an
        // empty string.
        const std::optional<QString> link = EqslLinkPath(page);
        QCOMPARE(link.value_or(QString()), path);
        QCOMPARE(link.has_value(), !path.isEmpty());
    }

    // The login pages: the values as typed come back from the address the browser gets, and no
    // "+" or blank is left for a server to read as something else.
    void loginPages_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("secret");
        QTest::newRow("plain") << "n0call"
                               << "demo-pass";
        QTest::newRow("ampersand, blank and plus") << "n0 call&x=1"
                                                   << "p&w d+%20#frag";
        QTest::newRow("empty credentials") << ""
                                           << "";
    }
    void loginPages() {
        QFETCH(QString, user);
        QFETCH(QString, secret);
        const ServiceSettings services;
        struct Expected {
            QUrl page;
            QString host, path, userKey, passwordKey;
        };
        const Expected pages[] = {
            {LotwLoginPage(services, user, secret), QStringLiteral("lotw.arrl.org"),
             QStringLiteral("/lotwuser/default"), QStringLiteral("login"),
             QStringLiteral("password")},
            {EqslLoginPage(services, user, secret), QStringLiteral("www.eqsl.cc"),
             QStringLiteral("/qslcard/LoginFinish.cfm"), QStringLiteral("Callsign"),
             QStringLiteral("EnteredPassword")}};
        for (const Expected& expected : pages) {
            // Parsed again from the text the browser gets.
            const QUrl url(QString::fromLatin1(expected.page.toEncoded()), QUrl::StrictMode);
            QVERIFY2(url.isValid(), expected.page.toEncoded().constData());
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            QCOMPARE(url.host(), expected.host);
            QCOMPARE(url.path(), expected.path);
            // A '#' in the secret must stay encoded instead of starting a fragment.
            QVERIFY(!url.hasFragment());
            // The query is read fully encoded and decoded item by item, so an encoded & or =
            // inside a value does not split it.
            const QUrlQuery query(url.query(QUrl::FullyEncoded));
            const auto items = query.queryItems(QUrl::FullyDecoded);
            // There must be exactly two items, user then password, each decoding to what was
            // typed, even when empty.
            QCOMPARE(items.size(), 2);
            QCOMPARE(items[0].first, expected.userKey);
            QCOMPARE(items[0].second, user);
            QCOMPARE(items[1].first, expected.passwordKey);
            QCOMPARE(items[1].second, secret);
            // A server could read '+' as a blank, so blanks must appear as %20 and '+' as %2B.
            QVERIFY(!url.query(QUrl::FullyEncoded).contains(QLatin1Char('+')));
            QVERIFY(!url.query(QUrl::FullyEncoded).contains(QLatin1Char(' ')));
        }
    }
};

QTEST_GUILESS_MAIN(TestServiceAddresses)
#include "tst_serviceaddresses.moc"
