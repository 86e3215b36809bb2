#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace qslsync {

struct ServiceSettings;

// Time-outs, in milliseconds: until the connection (TLS included) stands, and then the longest
// stretch without any progress in sending or receiving. A time-out makes a request fail with
// QNetworkReply::TimeoutError.
struct HttpTimeouts {
    int connectMs = 30000;
    int transferMs = 120000;
};

// What came back from one request: an answer with its status and body, or why none came.
struct HttpAnswer {
    // True when any HTTP response arrived, whatever its status; false when the connection, the
    // TLS negotiation or the transfer failed or timed out.
    bool arrived = false;
    int status = 0;
    QByteArray body;
    // Why no answer arrived: a QNetworkReply::NetworkError number, and a short text for it,
    // for messages, which never holds the address.
    int networkError = 0;
    QString failure;

    // The answer a request hopes for: status 200.
    bool isOk() const { return arrived && status == 200; }
};

// HTTP exchanges over TLS with verified certificates. Each request blocks the workflow (a local
// event loop that repaints but takes no user input) until the answer arrived or a time-out
// passed.
class HttpClient {
public:
    explicit HttpClient(const ServiceSettings& settings);

    HttpAnswer get(const QUrl& url) const;
    // The body with its Content-Type.
    HttpAnswer post(const QUrl& url, const QByteArray& body, const QString& contentType) const;
    // Any method; the Content-Type is sent only with a body.
    HttpAnswer send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                    const QString& contentType = {}) const;

    // Tests shorten the time-outs; returns those in force before.
    static HttpTimeouts setTimeouts(HttpTimeouts timeouts);

    // The address with every query value masked, for messages.
    static QString maskedAddress(const QUrl& url);

private:
    QString caCertificates_;
};

} // namespace qslsync
