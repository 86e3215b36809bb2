/*
 * Starts the simulator and learns its port, in one of two ways chosen at build time. On Windows,
 * it sends the configuration as one JSON line to a broker whose port comes from
 * QSLSYNC_SIMULATOR_BROKER. It reads back one JSON line holding the port, the certificate
 * authority's PEM (written to caFile here) or an error, and keeps the socket open. Elsewhere, it
 * runs the simulator binary from the binary folder and reads its standard output until a
 * "listening on" line gives the port. Both ways share the same start limit.
 */
#include "SimulatorProcess.h"

#include "TestProfile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace qslsync {

namespace {

constexpr int startTimeoutMs = 20000;

} // namespace

#ifdef Q_OS_WIN

// The broker's port comes from the Wine runner (scripts/wine-run), which starts the broker.
int SimulatorProcess::start(const QString& configFile, const QString& caFile) {
    const int brokerPort = qEnvironmentVariableIntValue("QSLSYNC_SIMULATOR_BROKER");
    if (brokerPort <= 0) {
        errorText_ = QStringLiteral("no simulator broker: QSLSYNC_SIMULATOR_BROKER is not set "
                                    "(the Windows tests run through scripts/wine-run)");
        return 0;
    }
    QFile config(configFile);
    if (!config.open(QIODevice::ReadOnly)) {
        errorText_ = QStringLiteral("cannot read ") + configFile;
        return 0;
    }
    // Compact JSON has no line breaks, so the trailing newline can mark the end of the request.
    const QByteArray request =
        QJsonDocument::fromJson(config.readAll()).toJson(QJsonDocument::Compact) + '\n';
    broker_.connectToHost(QStringLiteral("127.0.0.1"), quint16(brokerPort));
    // The deadline starts before connecting, so the wait for the answer only gets what the
    // connection left of the limit.
    QDeadlineTimer deadline(startTimeoutMs);
    if (!broker_.waitForConnected(startTimeoutMs)) {
        errorText_ =
            QStringLiteral("the simulator broker cannot be reached: ") + broker_.errorString();
        return 0;
    }
    broker_.write(request);
    // The loop stops once a whole line is there, once time is up, or once waitForReadyRead fails,
    // for example when the broker closes the connection. The wait is never less than 1 ms.
    while (!broker_.canReadLine() && !deadline.hasExpired() &&
           broker_.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
    }
    const QJsonObject answer = QJsonDocument::fromJson(broker_.readLine()).object();
    // A missing or unparsable line gives an empty object and port 0; the error then falls back to
    // the socket's error text.
    const int port = answer[QStringLiteral("port")].toInt();
    if (port <= 0) {
        errorText_ = QStringLiteral("the simulator did not start: ") +
                     answer[QStringLiteral("error")].toString(broker_.errorString());
        return 0;
    }
    if (!WriteFile(caFile, answer[QStringLiteral("ca")].toString().toLatin1())) {
        errorText_ = QStringLiteral("cannot write ") + caFile;
        return 0;
    }
    return port;
}

// Ending the connection ends the simulator.
SimulatorProcess::~SimulatorProcess() = default;

#else

int SimulatorProcess::start(const QString& configFile, const QString& caFile) {
    process_.setProgram(BinaryFolder() + QStringLiteral("/qslsync-simulator"));
    process_.setArguments(
        {QStringLiteral("--config"), configFile, QStringLiteral("--ca-out"), caFile});
    process_.start();
    const QRegularExpression portLine(QStringLiteral("^listening on (\\d+)"));
    QDeadlineTimer deadline(startTimeoutMs);
    QByteArray output;
    // The loop also ends if the process exits before printing its port.
    while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        output += process_.readAllStandardOutput();
        // All output so far is matched each time, so a line split across two reads is still found.
        // Without the multiline option, ^ anchors at the start of the output, so the port line
        // must be the first one printed.
        const auto match = portLine.match(QString::fromUtf8(output));
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    errorText_ = QStringLiteral("the simulator did not start: ") +
                 QString::fromLocal8Bit(process_.readAllStandardError()) + process_.errorString();
    return 0;
}

SimulatorProcess::~SimulatorProcess() {
    if (process_.state() == QProcess::NotRunning)
        return;
    // The process is asked to end first and killed only if it has not finished after five seconds.
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

#endif

} // namespace qslsync
