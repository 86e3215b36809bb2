#pragma once

#include <QString>

#ifdef Q_OS_WIN
#include <QTcpSocket>
#else
#include <QProcess>
#endif

namespace qslsync {

// The service simulator's process, which lives as long as this object. The simulator is a Linux
// program: the Linux tests start it from the build's folder; the Windows tests, under Wine, ask
// the broker on the Linux side (tests/win32/simulator-broker) to start one, and keep it running
// by keeping their connection to the broker open.
class SimulatorProcess {
public:
    SimulatorProcess() = default;
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // Starts the simulator with that JSON configuration file, its certificate authority written
    // as PEM to caFile. The port it listens on, or 0 with errorText() saying why.
    int start(const QString& configFile, const QString& caFile);
    QString errorText() const { return errorText_; }

private:
#ifdef Q_OS_WIN
    QTcpSocket broker_;
#else
    QProcess process_;
#endif
    QString errorText_;
};

} // namespace qslsync
