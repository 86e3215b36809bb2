#pragma once

#include "SimulatorProcess.h"
#include "services/ServiceSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

namespace qslsync {

// The service simulator (tools/simulator) run as a real process on 127.0.0.1 with a
// certificate authority made for this run. The process ends with the object.
class Simulator {
public:
    // Starts the simulator with that configuration; check isRunning() before use.
    explicit Simulator(const QJsonObject& config = {});
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool isRunning() const { return port_ > 0; }
    // Why it did not start, for test failure messages.
    QString errorText() const { return errorText_; }

    QString baseUrl() const;
    QUrl url(const QString& pathAndQuery) const;
    // The PEM file of the run's certificate authority.
    QString caFile() const;

    // Replaces the given top-level sections of the configuration (lotw, eqsl, clublog, faults).
    bool configure(const QJsonObject& sections);
    // Every service request received so far, oldest first.
    QJsonArray requests() const;
    void clearRequests();
    // The QSOs LoTW took from accepted uploads, those still waiting for processing included:
    // CALL, BAND, MODE, APP_LoTW_MODEGROUP, QSO_DATE, TIME_ON, APP_LoTW_RXQSO, uploaded.
    QJsonArray lotwReceived() const;
    void clearLotwReceived();
    // How long LoTW takes to process an upload (lotw.processingDelaySeconds); QSOs still waiting
    // take the new delay, those it has run out for are processed at once.
    bool setLotwProcessingDelay(qint64 seconds);
    // Configures the sections for a new case and forgets the requests received before.
    bool serve(const QJsonObject& sections);
    // The request line's target (path and query) of every request received so far.
    QStringList targets() const;

    // The settings that point the program at the simulator: the three services' addresses, its
    // certificate authority and the Club Log application key of its configuration.
    ServiceSettings settings() const;
    // The same in [Services] of the lotw.ini in that folder.
    void writeServiceSettings(const QString& programFolder) const;

    // The configuration the demo run uses (tools/simulator/demo-config.json).
    static QJsonObject demoConfig();

private:
    QByteArray control(const QString& method, const QString& path,
                       const QByteArray& body = {}) const;
    // The Club Log application key of the configuration; empty for none.
    QString apiKey() const;

    QTemporaryDir dir_;
    SimulatorProcess process_;
    QJsonObject config_;
    int port_ = 0;
    QString errorText_;
};

// The requests of a list that went to that path.
QJsonArray RequestsTo(const QJsonArray& requests, const QString& path);
// The part of a multipart request with that name, and its data.
QJsonObject PartNamed(const QJsonValue& request, const QString& name);
QByteArray PartData(const QJsonValue& request, const QString& name);

// An https address on 127.0.0.1 where nothing listens.
QString ClosedAddress();

} // namespace qslsync
