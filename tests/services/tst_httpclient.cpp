/*
 * Tests the HTTP client against a local TLS simulator. Each test sets the simulator's fault rules,
 * sends a request through HttpClient, and checks both the returned HttpAnswer and what the
 * simulator recorded as received. initTestCase starts the simulator and shortens the client's
 * timeouts through a seam guard. init clears faults and recorded requests before every test, so
 * request counts start at zero, and cleanupTestCase undoes both. An answer that arrived carries a
 * status and body; a broken transfer carries a network error code and failure text instead, with
 * an empty body and status 0.
 */
#include "SeamGuard.h"
#include "Simulator.h"
#include "core/Error.h"
#include "services/HttpClient.h"
#include "services/Multipart.h"
#include "services/ServiceSettings.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>
#include <memory>

using namespace qslsync;

namespace {

// The credentials sit in the query, so tests can check that the password reaches the server yet
// never appears in a failure text.
const QString reportQuery = QStringLiteral(
    "/lotwuser/lotwreport.adi?login=n0call&password=s3cret&qso_query=1&qso_qslsince=2026-01-01");

// One LoTW confirmation for K1ABC, and a Club Log account whose fields are the same values that
// postSendsTheBodyAsBuilt puts into its form parts.
QJsonObject simulatorConfig() {
    return QJsonObject{
        {"lotw", QJsonObject{{"login", "n0call"},
                             {"password", "s3cret"},
                             {"confirmations",
                              QJsonArray{QJsonObject{{"CALL", "K1ABC"},
                                                     {"BAND", "20M"},
                                                     {"MODE", "FT8"},
                                                     {"QSO_DATE", "20260301"},
                                                     {"TIME_ON", "181500"},
                                                     {"APP_LoTW_RXQSL", "2026-03-01 18:40:11"}}}}}},
        {"clublog", QJsonObject{{"email", "op@example.org"},
                                {"password", "app-pass"},
                                {"callsign", "N0CALL"},
                                {"apiKey", "test-key"}}}};
}

// Ties a rule to one request path by adding a "path" key to a copy; for example, {"status":500}
// becomes {"status":500,"path":"/lotwuser/lotwreport.adi"}, and the caller's object is unchanged.
QJsonObject fault(const QString& path, const QJsonObject& what) {
    QJsonObject rule = what;
    rule.insert("path", path);
    return rule;
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

    std::unique_ptr<Simulator> simulator;
    // Gets the simulator's CA file in initTestCase; a default ServiceSettings lacks it, which is
    // why untrustedCertificateFails sees a failed handshake.
    ServiceSettings trusting;
    // Holds the replaced timeouts {3000, 1500} for the whole case until cleanupTestCase restores
    // them; a 20000 ms server delay exceeds both.
    SeamGuards shortTimeouts_;

    // Replaces all fault rules at once, so the empty array passed in init drops whatever rules the
    // previous test set.
    bool setFaults(const QJsonArray& faults) {
        return simulator->configure(QJsonObject{{"faults", faults}});
    }

private Q_SLOTS:
    void initTestCase() {
        simulator = std::make_unique<Simulator>(simulatorConfig());
        QVERIFY2(simulator->isRunning(), qPrintable(simulator->errorText()));
        trusting.caCertificates = simulator->caFile();
        shortTimeouts_.replace(HttpClient::setTimeouts, HttpTimeouts{3000, 1500});
    }

    void init() {
        // Both resets run before each test, so every requests().size() check counts only that
        // test's requests.
        QVERIFY(setFaults({}));
        simulator->clearRequests();
    }

    void getFetchesTheBody() {
        const HttpAnswer answer = HttpClient(trusting).get(simulator->url(reportQuery));
        QVERIFY2(answer.arrived, qPrintable(answer.failure));
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.isOk());
        QVERIFY(answer.body.startsWith("ARRL Logbook of the World Status Report\n"));
        QVERIFY(answer.body.contains("<CALL:5>K1ABC\n"));
        QVERIFY(answer.body.endsWith("<APP_LoTW_EOF>\n"));

        const QJsonArray requests = simulator->requests();
        // Exactly one recorded request shows the client sent the GET once, with no second attempt.
        QCOMPARE(requests.size(), 1);
        const QJsonObject sent = requests[0].toObject();
        QCOMPARE(sent["method"].toString(), QStringLiteral("GET"));
        QCOMPARE(sent["query"]["password"].toString(), QStringLiteral("s3cret"));
        // A GET carries no body, and so no content-type header.
        QVERIFY(!sent["headers"].toObject().contains("content-type"));
    }

    void postSendsTheBodyAsBuilt() {
        const QString boundary = MakeBoundary();
        // Four form fields plus one file part; the five parts checked below are these.
        const QByteArray sentBody = FormUploadBody(
            boundary,
            {"email=op@example.org", "password=app-pass", "callsign=N0CALL", "api=test-key"},
            QStringLiteral("/tmp/log.adi"), QByteArray("<EOH>\r\n"));
        const QString contentType = MultipartContentType(boundary);
        const HttpAnswer answer =
            HttpClient(trusting).post(simulator->url("/putlogs.php"), sentBody, contentType);
        QVERIFY2(answer.arrived, qPrintable(answer.failure));
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.body.contains("accepted"));

        const QJsonObject received = simulator->requests().last().toObject();
        // The simulator reports the body base64-encoded; after decoding it must equal the built
        // bytes exactly.
        QCOMPARE(QByteArray::fromBase64(received["body"].toString().toLatin1()), sentBody);
        QCOMPARE(received["headers"]["content-type"].toString(), contentType);
        QCOMPARE(received["headers"]["content-length"].toString().toInt(), sentBody.size());
        // Four fields plus the file give the five parts.
        QCOMPARE(received["parts"].toArray().size(), 5);
    }

    // Whatever the status, an answer arrived and is passed on, and a redirect to another host is
    // not followed.
    void anyStatusIsAnAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location");
        QTest::newRow("500") << 500 << QString();
        QTest::newRow("503") << 503 << QString();
        QTest::newRow("403") << 403 << QString();
        QTest::newRow("404") << 404 << QString();
        QTest::newRow("400") << 400 << QString();
        QTest::newRow("302 to another host") << 302 << QStringLiteral("https://example.org/x");
    }

    // For the 302 row, the Location header points to another host; one recorded request and status
    // 302 show the redirect was handed back rather than followed.
    void anyStatusIsAnAnswer() {
        QFETCH(int, status);
        QFETCH(QString, location);
        QJsonObject rule{{"status", status}, {"body", "failure text"}};
        if (!location.isEmpty())
            rule.insert("headers", QJsonObject{{"Location", location}});
        QVERIFY(setFaults({fault("/lotwuser/lotwreport.adi", rule)}));
        const HttpAnswer answer = HttpClient(trusting).get(simulator->url(reportQuery));
        QVERIFY2(answer.arrived, qPrintable(answer.failure));
        QCOMPARE(answer.status, status);
        QVERIFY(!answer.isOk());
        QCOMPARE(answer.body, QByteArray("failure text"));
        QCOMPARE(simulator->requests().size(), 1);
    }

    void untrustedCertificateFails() {
        // Without the simulator's CA the TLS handshake fails before anything is sent, so no
        // request is recorded, even though send is given a body.
        const HttpAnswer answer =
            HttpClient(ServiceSettings()).send("GET", simulator->url(reportQuery), "payload");
        QVERIFY(!answer.arrived);
        QCOMPARE(answer.networkError, int(QNetworkReply::SslHandshakeFailedError));
        QVERIFY(!answer.failure.isEmpty());
        // The failure text must not echo the password carried in the query.
        QVERIFY(!answer.failure.contains("s3cret"));
        QVERIFY(answer.body.isEmpty());
        QCOMPARE(simulator->requests().size(), 0);
    }

    // A body that stops before its end is a failed transfer, not a short answer.
    void brokenTransfersFail_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<int>("code");
        // The 20000 ms delay is longer than either shortened timeout, so the client gives up with
        // TimeoutError.
        QTest::newRow("server never answers")
            << QJsonObject{{"delayMs", 20000}} << int(QNetworkReply::TimeoutError);
        QTest::newRow("connection closed mid-body")
            << QJsonObject{{"closeMidBody", true}} << int(QNetworkReply::RemoteHostClosedError);
        // Both a closed connection and a short body end as RemoteHostClosedError, with status 0
        // because no answer arrived.
        QTest::newRow("body cut short")
            << QJsonObject{{"cutShort", true}} << int(QNetworkReply::RemoteHostClosedError);
    }

    void brokenTransfersFail() {
        QFETCH(QJsonObject, rule);
        QFETCH(int, code);
        QVERIFY(setFaults({fault("/lotwuser/lotwreport.adi", rule)}));
        const HttpAnswer answer = HttpClient(trusting).get(simulator->url(reportQuery));
        QVERIFY(!answer.arrived);
        QCOMPARE(answer.networkError, code);
        QVERIFY(!answer.failure.isEmpty());
        QVERIFY(answer.body.isEmpty());
        QCOMPARE(answer.status, 0);
    }

    void silentServerTimesOutWhileConnecting() {
        // TCP connects but the TLS handshake never starts, so the client's connect timeout fires
        // with its own fixed failure text.
        QTcpServer silent; // accepts the connection, never starts TLS
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const HttpAnswer answer = HttpClient(trusting).get(
            QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(silent.serverPort())));
        QVERIFY(!answer.arrived);
        QCOMPARE(answer.networkError, int(QNetworkReply::TimeoutError));
        QCOMPARE(answer.failure, QStringLiteral("the connection could not be made in time"));
    }

    void refusedConnectionFails() {
        // Listening and then closing yields a local port with nothing behind it, so the connection
        // is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const HttpAnswer answer =
            HttpClient(trusting).get(QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(port)));
        QVERIFY(!answer.arrived);
        QCOMPARE(answer.networkError, int(QNetworkReply::ConnectionRefusedError));
    }

    void unreadableCertificateFileIsAClearError() {
        ServiceSettings settings;
        // An unreadable CA file throws before any request; the message names both the path and the
        // CACertificates setting, and the simulator records nothing.
        settings.caCertificates = QStringLiteral("/nonexistent/ca.pem");
        try {
            HttpClient(settings).get(simulator->url(reportQuery));
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY(error.message().contains("/nonexistent/ca.pem"));
            QVERIFY(error.message().contains("CACertificates"));
        }
        QCOMPARE(simulator->requests().size(), 0);
    }

    // One client serves one request after another; nothing of the first goes with the second.
    void furtherRequestsStandAlone() {
        // A single const client is used for both calls; the second request must carry neither the
        // first one's JSON body nor its content-type.
        const HttpClient client(trusting);
        const HttpAnswer first =
            client.post(simulator->url("/lotw/upload"), "{}", QStringLiteral("application/json"));
        QCOMPARE(first.status, 200);
        const HttpAnswer second = client.get(simulator->url(reportQuery));
        QVERIFY(second.isOk());
        QVERIFY(second.body.contains("<eoh>"));
        const QJsonObject secondRequest = simulator->requests().last().toObject();
        QVERIFY(secondRequest["body"].toString().isEmpty());
        QVERIFY(!secondRequest["headers"].toObject().contains("content-type"));
    }

    void maskedAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("masked");
        // Every query value, including the encoded "p%26w", becomes ***; a key without a value
        // gains "=***"; port and path stay; user info is dropped.
        QTest::newRow("every value") << "https://lotw.arrl.org/lotwuser/lotwreport.adi?login=n0call"
                                        "&password=p%26w&qso_query=1"
                                     << "https://lotw.arrl.org/lotwuser/lotwreport.adi?login=***"
                                        "&password=***&qso_query=***";
        QTest::newRow("key without value") << "https://h/p?secret"
                                           << "https://h/p?secret=***";
        QTest::newRow("no query") << "https://h:8443/p"
                                  << "https://h:8443/p";
        QTest::newRow("user info dropped") << "https://u:pw@h/p?a=1"
                                           << "https://h/p?a=***";
    }

    void maskedAddress() {
        QFETCH(QString, address);
        QFETCH(QString, masked);
        QCOMPARE(HttpClient::maskedAddress(QUrl(address)), masked);
    }

    void cleanupTestCase() {
        // Timeouts are restored first, then the simulator is destroyed.
        shortTimeouts_.restore();
        simulator.reset();
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
