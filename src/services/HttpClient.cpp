/*
 * Sends one HTTP request at a time and blocks until it ends: send builds a request that verifies
 * the peer against the default roots plus any roots from the configured PEM file, runs it through
 * its own QNetworkAccessManager in a local event loop that drops user input, and guards it with a
 * single watchdog timer. The result is an HttpAnswer that either arrived, holding the status and
 * body, or failed, holding a network error code and a short reason that never quotes the address.
 * All clients share one timeouts value, which setTimeouts swaps. maskedAddress gives an address
 * fit to show, with every query value hidden.
 */
#include "HttpClient.h"

#include "ServiceSettings.h"
#include "core/Error.h"
#include "core/WaitPoint.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrlQuery>
#include <utility>

namespace qslsync {

namespace {

// Shared by every HttpClient and read at each send, so a swap through setTimeouts applies to the
// next request of any client.
HttpTimeouts timeouts;

// Read again at every send; an empty setting adds no roots, while a file that yields no
// certificate throws, so no request goes out at all.
QList<QSslCertificate> extraRoots(const QString& pemFile) {
    if (pemFile.isEmpty())
        return {};
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(pemFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (certificates.isEmpty())
        throw Error(QStringLiteral("The file of trusted certificates \"%1\" (setting "
                                   "CACertificates in section [Services] of lotw.ini) cannot be "
                                   "read or holds no PEM certificate. Correct the setting or "
                                   "remove it.")
                        .arg(pemFile));
    return certificates;
}

// A short text for a transport failure. Qt's own error strings quote the whole address,
// passwords in the query included, so they are never passed on.
QString failureText(QNetworkReply::NetworkError error, const QList<QSslError>& sslErrors) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the server refused the connection");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection before the answer was complete");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the server's host name was not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the server did not answer in time");
    case QNetworkReply::SslHandshakeFailedError: {
        QStringList reasons;
        for (const QSslError& sslError : sslErrors)
            reasons.append(sslError.errorString());
        return reasons.isEmpty() ? QStringLiteral("the secure connection could not be made")
                                 : QStringLiteral("the secure connection could not be made: ") +
                                       reasons.join(QStringLiteral("; "));
    }
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("the network is not available");
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("the server's answer was malformed");
    default:
        return QStringLiteral("network error %1").arg(int(error));
    }
}

// Qt reports an HTTP error status as a reply error too; those errors mean that an answer
// arrived. Transport errors (connection, TLS, time-out, a cut-off body) lie below 100, a
// malformed answer is ProtocolFailure. A redirect that is not followed (to another host, or
// one too many) is an answer as well: its 3xx status reaches the caller.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::InsecureRedirectError ||
        error == QNetworkReply::TooManyRedirectsError)
        return false;
    return (error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError) ||
           error == QNetworkReply::ProtocolFailure;
}

} // namespace

HttpClient::HttpClient(const ServiceSettings& settings)
    : caCertificates_(settings.caCertificates) {}

// Gives the timeouts replaced, so a caller can put them back afterwards.
HttpTimeouts HttpClient::setTimeouts(HttpTimeouts replacement) {
    return std::exchange(timeouts, replacement);
}

HttpAnswer HttpClient::get(const QUrl& url) const {
    return send("GET", url);
}

HttpAnswer HttpClient::post(const QUrl& url, const QByteArray& body,
                            const QString& contentType) const {
    return send("POST", url, body, contentType);
}

HttpAnswer HttpClient::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                            const QString& contentType) const {
    BeforeWaiting();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // extraRoots may throw here, before the manager or any socket exists.
    tls.addCaCertificates(extraRoots(caCertificates_));

    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    // HTTP/2 stays off so that every service sees the same plain HTTP/1.1 exchange.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Redirects are followed only within the same origin; any other ends as InsecureRedirectError,
    // which isTransportFailure counts as an answer carrying its 3xx status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    // The answer is neither loaded from nor saved to a cache, so each call reaches the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!body.isEmpty() && !contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);

    QNetworkAccessManager manager;
    // An empty body sends no body at all, even for POST; the content type was set above only when
    // both body and type are non-empty.
    QNetworkReply* reply = body.isEmpty() ? manager.sendCustomRequest(request, method)
                                          : manager.sendCustomRequest(request, method, body);

    // One timer watches both phases: until the connection stands it allows the connect
    // time-out, after that the transfer time-out for every stretch without any progress.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    bool connected = false;
    // Each sign of progress restarts the watchdog with the transfer time-out, so a slow transfer
    // that keeps moving never times out, while one that stalls for transferMs does.
    const auto progress = [&] {
        connected = true;
        watchdog.start(timeouts.transferMs);
    };
    // Progress signals reporting zero bytes do not count as progress.
    const auto bytesMoved = [&](qint64 bytes, qint64) {
        if (bytes > 0)
            progress();
    };
    QObject::connect(reply, &QNetworkReply::encrypted, &watchdog, progress);
    QObject::connect(reply, &QNetworkReply::requestSent, &watchdog, progress);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &watchdog, progress);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &watchdog, bytesMoved);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &watchdog, bytesMoved);
    // timedOut tells this abort apart from the cancellation error that abort leaves on the reply.
    QObject::connect(&watchdog, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QList<QSslError> sslErrors;
    // The errors are only recorded for the failure text; they are not ignored, so the handshake
    // still fails.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [&](const QList<QSslError>& errors) { sslErrors = errors; });

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    watchdog.start(timeouts.connectMs);
    // A reply that has already finished would send no further finished signal to quit the loop.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    watchdog.stop();

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    HttpAnswer answer;
    // A valid status is required as well, so a reply that ends with NoError but without an HTTP
    // status still fails, with UnknownNetworkError as its code.
    answer.arrived = !timedOut && !isTransportFailure(error) && status.isValid();
    // Neither the request nor a part of an answer may pass for the response.
    if (answer.arrived) {
        answer.status = status.toInt();
        answer.body = reply->readAll();
    } else {
        answer.networkError =
            timedOut ? int(QNetworkReply::TimeoutError)
                     : (error == QNetworkReply::NoError ? int(QNetworkReply::UnknownNetworkError)
                                                        : int(error));
        // After a time-out the reason depends on connected: no progress at all reads "could not be
        // made in time", a stall after progress reads "did not answer in time".
        answer.failure =
            timedOut ? (connected ? QStringLiteral("the server did not answer in time")
                                  : QStringLiteral("the connection could not be made in time"))
                     : failureText(QNetworkReply::NetworkError(answer.networkError), sslErrors);
    }
    // The reply is deleted here, while the local manager that created it still exists.
    delete reply;
    return answer;
}

QString HttpClient::maskedAddress(const QUrl& url) {
    // User name, password and fragment are removed from the address itself.
    QUrl masked = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    if (url.hasQuery()) {
        QUrlQuery query(url);
        // Names stay as sent and every value becomes "***": "?login=a&password=b%26c" gives
        // "?login=***&password=***".
        QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
        for (auto& item : items)
            item.second = QStringLiteral("***");
        QUrlQuery maskedQuery;
        maskedQuery.setQueryItems(items);
        masked.setQuery(maskedQuery);
    }
    return masked.toString();
}

} // namespace qslsync
