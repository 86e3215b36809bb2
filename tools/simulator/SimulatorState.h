#pragma once

#include "Reply.h"
#include "ServiceRequest.h"

#include <QDateTime>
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

// The configuration, the recorded requests, the eQSL files built so far and the QSOs LoTW
// received. The server's worker threads share it; every member takes the one lock.
class SimulatorState {
public:
    explicit SimulatorState(QJsonObject config) : config_(std::move(config)) {}

    QJsonObject config() const;
    // Replaces the top-level sections present in `sections`, keeps the others. QSOs still
    // waiting for LoTW take the processing delay now in force.
    void mergeConfig(const QJsonObject& sections);
    void replaceConfig(const QJsonObject& config);
    QJsonArray requests() const;
    void clearRequests();
    // The QSOs of the accepted LoTW uploads, in upload order, waiting ones included: the
    // report's fields, APP_LoTW_RXQSO (when LoTW processes them) and "uploaded".
    QJsonArray lotwReceived() const;
    void clearLotwReceived();

    // Records the request and answers it as the simulated service would, with the first
    // matching fault of the configuration.
    Outcome handle(const ServiceRequest& request);

private:
    // A QSO of an accepted LoTW upload; LoTW lists it once `processed` has come.
    struct ReceivedQso {
        QJsonObject contact;
        QDateTime uploaded;
        QDateTime processed;
    };

    Reply answer(const ServiceRequest& request, const QJsonObject& faultRule);
    // The first fault rule that matches the request, its "times" counted down; empty for none.
    QJsonObject takeFaultRule(const ServiceRequest& request);
    // Records the QSOs of an accepted signed file but those of the calls `dropCalls` names.
    void receiveLotwUpload(const QByteArray& signedFile, const QJsonArray& dropCalls);
    // The received QSOs LoTW has processed by now, as report records.
    QList<QJsonObject> processedLotwQsos(const QDateTime& nowUtc) const;
    qint64 processingDelaySeconds() const;
    // Waiting QSOs take the delay in force: those it would have seen processed are processed now.
    void retimeWaitingQsos();

    mutable std::mutex mutex_;
    QJsonObject config_;
    QJsonArray requests_;
    QHash<QString, QByteArray> eqslFiles_;
    int eqslSerial_ = 0;
    QList<ReceivedQso> lotwReceived_;
};

} // namespace simulator
