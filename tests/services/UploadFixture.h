#pragma once

// What the upload tests share: a clock whose waits end at once, a host whose log-selector clicks
// are counted, and the requests the simulator received for one path.

#include "core/Clock.h"
#include "hostlog/HostWindows.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>

namespace qslsync::testing {

// Every reading of the tick count is five seconds after the last, so the five-second info window
// and the pauses between log-selector clicks do not hold the tests up.
class HurriedClock : public Clock {
public:
    std::uint32_t tickCount() const override { return ticks_ += 5000; }

private:
    mutable std::uint32_t ticks_ = 0;
};

class CountingHostWindows : public HostWindows {
public:
    std::optional<QString> logSelectorText() override { return QStringLiteral("Main"); }
    bool clickLogSelector() override {
        ++clicks;
        return true;
    }
    int clicks = 0;
};

inline QJsonArray RequestsTo(const QJsonArray& requests, const QString& path) {
    QJsonArray matching;
    for (const QJsonValue& request : requests)
        if (request[QStringLiteral("path")].toString() == path)
            matching.append(request);
    return matching;
}

inline QJsonObject PartNamed(const QJsonValue& request, const QString& name) {
    for (const QJsonValue& part : request[QStringLiteral("parts")].toArray())
        if (part[QStringLiteral("name")].toString() == name)
            return part.toObject();
    return {};
}

inline QByteArray PartData(const QJsonValue& request, const QString& name) {
    return QByteArray::fromBase64(
        PartNamed(request, name)[QStringLiteral("data")].toString().toLatin1());
}

// An https address on 127.0.0.1 where nothing listens.
inline QString ClosedAddress() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("https://127.0.0.1:%1").arg(port);
}

} // namespace qslsync::testing
