#include "Routines.h"

#include "HostWindows.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/TextFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace qslsync {

namespace {

int lastExitCode = -1;

std::function<void(const QString&)>& textEditorOpener() {
    static std::function<void(const QString&)> opener;
    return opener;
}

} // namespace

void Delay(std::uint32_t milliseconds) {
    const Clock& clock = Clock::current();
    const std::uint32_t start = clock.tickCount();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Sleeps until an event arrives or the time is up, instead of spinning; every wake-up
    // handles what has arrived and measures again. The unsigned difference stays right when the
    // tick count wraps to 0 during the wait.
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const std::uint32_t elapsed = clock.tickCount() - start;
        if (elapsed >= milliseconds)
            return;
        // QTimer takes an int; a longer wait is done in several wake-ups.
        const std::uint32_t remaining = std::min<std::uint32_t>(milliseconds - elapsed, 3600000);
        wakeUp.start(std::chrono::milliseconds(remaining));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

bool RunAndWait(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess process;
    // The program's output goes where ours goes, or is read while it runs, and it reads no
    // input from us, so it can neither fill a pipe nor wait for a line that never comes.
    process.setProcessChannelMode(output ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        lastExitCode = -1;
        return false;
    }
    // Blocks without handling window events until the program has ended.
    process.waitForFinished(-1);
    if (output)
        *output = process.readAll();
    lastExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return true;
}

int LastExitCode() {
    return lastExitCode;
}

void RefreshHostLog() {
    HostWindows& windows = HostWindows::system();
    constexpr int clicks = 4;
    for (int click = 1; click <= clicks; ++click) {
        // Without the host logger's windows nothing is sent, but the pauses still run.
        windows.clickLogSelector();
        if (click < clicks)
            Delay(1000);
    }
}

void ShowErrorList(const QStringList& lines, const QString& fileName) {
    if (lines.isEmpty())
        return;
    const QString path = ProgramFile(fileName);
    WriteTextLines(path, lines);
    OpenInNotepad(QDir::toNativeSeparators(path));
}

void OpenInNotepad(const QString& path) {
    if (const auto& opener = textEditorOpener()) {
        opener(path);
        return;
    }
    // The path is one argument, never parsed by a shell. Whether the editor starts is not
    // reported: the file is written already and can be opened by hand.
#ifdef Q_OS_WIN
    QProcess::startDetached(QStringLiteral("notepad.exe"), {path});
#else
    QProcess::startDetached(QStringLiteral("xdg-open"), {path});
#endif
}

void SetTextEditorOpener(std::function<void(const QString&)> opener) {
    textEditorOpener() = std::move(opener);
}

} // namespace qslsync
