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

const QString reportQuery = QStringLiteral(
    "/lotwuser/lotwreport.adi?login=n0call&password=s3cret&qso_query=1&qso_qslsince=2026-01-01");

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

QJsonObject fault(const QString& path, const QJsonObject& what) {
    QJsonObject rule = what;
    rule.insert("path", path);
    return rule;
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

    std::unique_ptr<Simulator> simulator;
    ServiceSettings trusting;

    bool setFaults(const QJsonArray& faults) {
        return simulator->configure(QJsonObject{{"faults", faults}});
    }

private Q_SLOTS:
    void initTestCase() {
        simulator = std::make_unique<Simulator>(simulatorConfig());
        QVERIFY2(simulator->isRunning(), qPrintable(simulator->errorText()));
        trusting.caCertificates = simulator->caFile();
        HttpClient::setTimeouts({3000, 1500});
    }

    void init() {
        QVERIFY(setFaults({}));
        simulator->clearRequests();
    }

    void getFetchesTheBody() {
        HttpClient client(trusting);
        client.protocolVersion = QStringLiteral("1.1");
        QVERIFY2(client.perform(QStringLiteral("GET"), simulator->url(reportQuery)),
                 qPrintable(client.lastErrorText()));
        QCOMPARE(client.statusCode(), 200);
        QVERIFY(client.body().startsWith("ARRL Logbook of the World Status Report\n"));
        QVERIFY(client.body().contains("<CALL:5>K1ABC\n"));
        QVERIFY(client.body().endsWith("<APP_LoTW_EOF>\n"));

        const QJsonArray requests = simulator->requests();
        QCOMPARE(requests.size(), 1);
        const QJsonObject sent = requests[0].toObject();
        QCOMPARE(sent["method"].toString(), QStringLiteral("GET"));
        QCOMPARE(sent["query"]["password"].toString(), QStringLiteral("s3cret"));
        QVERIFY(!sent["headers"].toObject().contains("content-type"));
    }

    void postSendsTheBodyAsBuilt() {
        const QString boundary = MakeBoundary();
        HttpClient client(trusting);
        BuildFormUploadBody(
            client.body(), boundary,
            {"email=op@example.org", "password=app-pass", "callsign=N0CALL", "api=test-key"},
            QStringLiteral("/tmp/log.adi"), QByteArray("<EOH>\r\n"));
        const QByteArray sentBody = client.body();
        client.contentType = QStringLiteral("multipart/form-data; boundary=") + boundary;
        QVERIFY2(client.perform(QStringLiteral("POST"), simulator->url("/putlogs.php")),
                 qPrintable(client.lastErrorText()));
        QCOMPARE(client.statusCode(), 200);
        QVERIFY(client.body().contains("accepted"));

        const QJsonObject received = simulator->requests().last().toObject();
        QCOMPARE(QByteArray::fromBase64(received["body"].toString().toLatin1()), sentBody);
        QCOMPARE(received["headers"]["content-type"].toString(), client.contentType);
        QCOMPARE(received["headers"]["content-length"].toString().toInt(), sentBody.size());
        QCOMPARE(received["parts"].toArray().size(), 5);
    }

    // Whatever the status, an answer arrived: perform is true and passes it on, and a
    // redirect to another host is not followed.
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

    void anyStatusIsAnAnswer() {
        QFETCH(int, status);
        QFETCH(QString, location);
        QJsonObject rule{{"status", status}, {"body", "failure text"}};
        if (!location.isEmpty())
            rule.insert("headers", QJsonObject{{"Location", location}});
        QVERIFY(setFaults({fault("/lotwuser/lotwreport.adi", rule)}));
        HttpClient client(trusting);
        QVERIFY2(client.perform(QStringLiteral("GET"), simulator->url(reportQuery)),
                 qPrintable(client.lastErrorText()));
        QCOMPARE(client.statusCode(), status);
        QCOMPARE(client.body(), QByteArray("failure text"));
        QCOMPARE(simulator->requests().size(), 1);
    }

    void untrustedCertificateFails() {
        HttpClient client{ServiceSettings()};
        client.body() = "payload";
        QVERIFY(!client.perform(QStringLiteral("GET"), simulator->url(reportQuery)));
        QCOMPARE(client.lastSocketError(), int(QNetworkReply::SslHandshakeFailedError));
        QVERIFY(!client.lastErrorText().isEmpty());
        QVERIFY(!client.lastErrorText().contains("s3cret"));
        QVERIFY(client.body().isEmpty());
        QCOMPARE(simulator->requests().size(), 0);
    }

    // A body that stops before its end is a failed transfer, not a short answer.
    void brokenTransfersFail_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<int>("code");
        QTest::newRow("server never answers")
            << QJsonObject{{"delayMs", 20000}} << int(QNetworkReply::TimeoutError);
        QTest::newRow("connection closed mid-body")
            << QJsonObject{{"closeMidBody", true}} << int(QNetworkReply::RemoteHostClosedError);
        QTest::newRow("body cut short")
            << QJsonObject{{"cutShort", true}} << int(QNetworkReply::RemoteHostClosedError);
    }

    void brokenTransfersFail() {
        QFETCH(QJsonObject, rule);
        QFETCH(int, code);
        QVERIFY(setFaults({fault("/lotwuser/lotwreport.adi", rule)}));
        HttpClient client(trusting);
        QVERIFY(!client.perform(QStringLiteral("GET"), simulator->url(reportQuery)));
        QCOMPARE(client.lastSocketError(), code);
        QVERIFY(!client.lastErrorText().isEmpty());
        QVERIFY(client.body().isEmpty());
        QCOMPARE(client.statusCode(), 0);
    }

    void silentServerTimesOutWhileConnecting() {
        QTcpServer silent; // accepts the connection, never starts TLS
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        HttpClient client(trusting);
        QVERIFY(!client.perform(
            QStringLiteral("GET"),
            QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(silent.serverPort()))));
        QCOMPARE(client.lastSocketError(), int(QNetworkReply::TimeoutError));
        QCOMPARE(client.lastErrorText(),
                 QStringLiteral("the connection could not be made in time"));
    }

    void refusedConnectionFails() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        HttpClient client(trusting);
        QVERIFY(!client.perform(QStringLiteral("GET"),
                                QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(port))));
        QCOMPARE(client.lastSocketError(), int(QNetworkReply::ConnectionRefusedError));
    }

    void unreadableCertificateFileIsAClearError() {
        ServiceSettings settings;
        settings.caCertificates = QStringLiteral("/nonexistent/ca.pem");
        HttpClient client(settings);
        try {
            client.perform(QStringLiteral("GET"), simulator->url(reportQuery));
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY(error.message().contains("/nonexistent/ca.pem"));
            QVERIFY(error.message().contains("CACertificates"));
        }
        QCOMPARE(simulator->requests().size(), 0);
    }

    void resetAllowsAFurtherRequest() {
        HttpClient client(trusting);
        client.body() = "{}";
        client.contentType = QStringLiteral("application/json");
        QVERIFY(client.perform(QStringLiteral("POST"), simulator->url("/lotw/upload")));
        QCOMPARE(client.statusCode(), 200);
        client.reset();
        QVERIFY(client.body().isEmpty());
        QVERIFY(client.contentType.isEmpty());
        QCOMPARE(client.statusCode(), 0);
        QVERIFY(client.perform(QStringLiteral("GET"), simulator->url(reportQuery)));
        QVERIFY(client.body().contains("<eoh>"));
        const QJsonObject second = simulator->requests().last().toObject();
        QVERIFY(second["body"].toString().isEmpty());
        QVERIFY(!second["headers"].toObject().contains("content-type"));
    }

    void maskedAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("masked");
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

    void cleanupTestCase() { simulator.reset(); }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
