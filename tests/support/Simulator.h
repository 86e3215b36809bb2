#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace qslsync {

// The service simulator (tools/simulator) run as a real process on 127.0.0.1 with a
// certificate authority made for this run. The process ends with the object.
class Simulator {
public:
    // Starts the simulator with that configuration; check isRunning() before use.
    explicit Simulator(const QJsonObject& config = {});
    ~Simulator();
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

    // Points [Services] of the lotw.ini in that folder at the simulator: the three addresses,
    // its certificate authority and the Club Log application key of the configuration.
    void writeServiceSettings(const QString& programFolder) const;

    // The configuration the demo run uses (tools/simulator/demo-config.json).
    static QJsonObject demoConfig();

private:
    QByteArray control(const QString& method, const QString& path,
                       const QByteArray& body = {}) const;

    QTemporaryDir dir_;
    QProcess process_;
    QJsonObject config_;
    int port_ = 0;
    QString errorText_;
};

} // namespace qslsync
