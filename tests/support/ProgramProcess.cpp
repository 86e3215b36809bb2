/*
 * Runs the built program as a child process for tests. The binary is copied into a test profile's
 * folder, and the process is started with no display and with a session bus address inside the
 * profile. It is waited for up to a time limit, and its exit code and output are collected into a
 * ProgramRun that can print itself as a transcript.
 */
#include "ProgramProcess.h"

#include "TestProfile.h"

#include <QFile>

namespace qslsync {

namespace {

// Drops only the empty piece left by a final newline: "a\nb\n" gives ["a", "b"], and empty output
// gives an empty list.
QStringList linesOf(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString InstallProgram(const TestProfile& profile) {
    const QString program = profile.programFolder() + QStringLiteral("qslsync");
    // An existing copy is kept, so repeated calls with one profile reuse the same file.
    if (!QFile::exists(program))
        QFile::copy(BinaryFolder() + QStringLiteral("/qslsync"), program);
    return program;
}

QProcessEnvironment HeadlessEnvironment(const TestProfile& profile) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables the program finds no display to open.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    // The session bus address points at a path inside the profile root rather than the user's bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + profile.root() + QStringLiteral("/none"));
    return environment;
}

QString ProgramRun::transcript() const {
    return QStringLiteral("exit status %1\nstdout:\n%2\nstderr:\n%3")
        .arg(exitCode)
        .arg(output.join(QLatin1Char('\n')), errors.join(QLatin1Char('\n')));
}

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const QString& workingFolder) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    // Waits at most 120000 ms (two minutes); a process still running then is reported by
    // FinishedRun with exit code -1.
    process.waitForFinished(120000);
    return FinishedRun(process);
}

ProgramRun FinishedRun(QProcess& process) {
    ProgramRun run;
    // A crash or a process that has not ended yields -1, so -1 means "no normal exit" rather than
    // a code the program returned.
    run.exitCode =
        process.exitStatus() == QProcess::NormalExit && process.state() == QProcess::NotRunning
            ? process.exitCode()
            : -1;
    run.output = linesOf(process.readAllStandardOutput());
    run.errors = linesOf(process.readAllStandardError());
    return run;
}

} // namespace qslsync
