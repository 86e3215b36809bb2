#pragma once

#include "Reply.h"
#include "ServiceRequest.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <mutex>

namespace simulator {

// A fault asked for in the configuration, applied to the answer of a matching request.
struct Fault {
    int delayMs = 0;           // wait this long before answering
    bool closeMidBody = false; // chunked answer, connection closed after half of it
    bool cutShort = false;     // full Content-Length announced, half of the body sent, then closed
};

struct Outcome {
    Reply reply;
    Fault fault;
};

// The configuration, the recorded requests and the eQSL files built so far. The server's
// worker threads share it; every member takes the one lock.
class SimulatorState {
public:
    explicit SimulatorState(QJsonObject config) : config_(std::move(config)) {}

    QJsonObject config() const;
    // Replaces the top-level sections present in `sections`, keeps the others.
    void mergeConfig(const QJsonObject& sections);
    void replaceConfig(const QJsonObject& config);
    QJsonArray requests() const;
    void clearRequests();

    // Records the request and answers it as the simulated service would, with the first
    // matching fault of the configuration.
    Outcome handle(const ServiceRequest& request);

private:
    Reply answer(const ServiceRequest& request);
    // Finds the first matching fault, counting down its "times"; applies its status, body
    // and headers to `reply`.
    Fault takeFault(const ServiceRequest& request, Reply& reply);

    mutable std::mutex mutex_;
    QJsonObject config_;
    QJsonArray requests_;
    QHash<QString, QByteArray> eqslFiles_;
    int eqslSerial_ = 0;
};

} // namespace simulator
