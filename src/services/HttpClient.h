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

// One HTTP exchange over TLS with verified certificates. perform blocks the workflow (a local
// event loop that repaints but takes no user input) until the answer arrived or the time-out
// passed.
class HttpClient {
public:
    explicit HttpClient(const ServiceSettings& settings);
    ~HttpClient();

    QByteArray& body() { return body_; }
    QString contentType;
    // Kept for callers that set it; Qt's client always sends HTTP/1.1 (HTTP/2 is switched off).
    QString protocolVersion = QStringLiteral("1.0");

    // True when any HTTP response arrived, whatever its status; false when the connection, the
    // TLS negotiation or the transfer failed or timed out.
    bool perform(const QString& method, const QUrl& url);
    int statusCode() const { return statusCode_; }
    int lastSocketError() const { return lastSocketError_; }
    // lastSocketError is a QNetworkReply::NetworkError number. A short text for it, for
    // messages; it never holds the address.
    QString lastErrorText() const { return lastErrorText_; }
    void reset();

    // Tests shorten the time-outs; returns those in force before.
    static HttpTimeouts setTimeouts(HttpTimeouts timeouts);

    // The address with every query value masked, for messages.
    static QString maskedAddress(const QUrl& url);

private:
    QString caCertificates_;
    QByteArray body_;
    int statusCode_ = 0;
    int lastSocketError_ = 0;
    QString lastErrorText_;
};

} // namespace qslsync
