// The run lock as the window takes it: while a run of another program holds the log (a second
// window, a scheduled run), the window waits for it, usable all the while, and says so in the
// status bar.
#include "ErrorBox.h"
#include "MainWindow.h"
#include "core/Delay.h"
#include "hostlog/RunLock.h"

#include <QStatusBar>

namespace qslsync {

namespace {

constexpr std::uint32_t lookAgainMs = 500;

} // namespace

bool MainWindow::waitForRunLock(RunLock& lock) {
    RunLock::Outcome outcome = lock.tryTake();
    if (outcome == RunLock::Outcome::HeldByOther) {
        const QString note =
            lock.obstacle() + QStringLiteral(" This run starts when it has ended.");
        statusBar->showMessage(note);
        // Closing the window gives up the wait (closeEvent notes it while a run is pending).
        while (outcome == RunLock::Outcome::HeldByOther && !closeAfterRun_) {
            Delay(lookAgainMs);
            outcome = lock.tryTake();
        }
        if (statusBar->currentMessage() == note)
            statusBar->clearMessage();
    }
    if (outcome == RunLock::Outcome::Failed)
        ShowErrorBox(this, lock.obstacle());
    return outcome == RunLock::Outcome::Taken && !closeAfterRun_;
}

} // namespace qslsync
