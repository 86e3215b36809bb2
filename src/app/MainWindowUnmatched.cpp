// The main window's part in resolving unmatched confirmations: on each download tab the
// setting "Match within the mode group when the exact mode finds nothing" and the button
// "Unmatched…", and the window "Unmatched confirmations" they and the downloads open.
#include "ErrorBox.h"
#include "MainWindow.h"
#include "UnmatchedWindow.h"
#include "services/UnmatchedList.h"
#include "services/WorkflowContext.h"

#include <QCheckBox>
#include <QPushButton>
#include <utility>

namespace qslsync {

namespace {

// The single caption for the setting; modeGroupBox copies it and breaks only the copy onto two
// lines.
const QString modeGroupCaption =
    QStringLiteral("Match within the mode group when the exact mode finds nothing");

// The caption on two lines, as the tab's narrow column needs it.
QCheckBox* modeGroupBox(QWidget* page, const char* name, const QRect& place) {
    auto* box = new QCheckBox(page);
    box->setObjectName(QLatin1String(name));
    // QString::replace changes its string in place, so the shared caption is copied first. Only
    // the space before "when" becomes a line break, which gives two lines, for example "Match
    // within the mode group" and "when the exact mode finds nothing".
    box->setText(
        QString(modeGroupCaption).replace(QStringLiteral(" when "), QStringLiteral("\nwhen ")));
    box->setToolTip(QStringLiteral("A confirmation whose only likely QSO differs from it by the "
                                   "mode group alone (DATA logged, FT8 confirmed) is confirmed "
                                   "by the download itself."));
    box->setGeometry(place);
    return box;
}

// Makes the "Unmatched…" button for one download page, owned by that page through the Qt parent,
// with a fixed geometry in page pixels.
QPushButton* unmatchedButton(QWidget* page, const char* name, const QRect& place) {
    auto* button = new QPushButton(QStringLiteral("Unmatched…"), page);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QStringLiteral("Show the confirmations of the last download that matched "
                                      "no QSO, with the QSOs they most likely name"));
    button->setGeometry(place);
    return button;
}

} // namespace

// Places the two controls on each download page at fixed positions. Each button opens the window
// for its own form. Their enabled state is left to updateUnmatchedButtons.
void MainWindow::createUnmatchedControls() {
    lotwUnmatchedButton =
        unmatchedButton(lotwDownloadPage, "btnUnmatchedLoTW", QRect(358, 146, 90, 24));
    lotwModeGroup = modeGroupBox(lotwDownloadPage, "cbModeGroupLoTW", QRect(226, 174, 222, 30));
    eqslUnmatchedButton =
        unmatchedButton(eqslDownloadPage, "btnUnmatchedeQSL", QRect(246, 56, 110, 25));
    eqslModeGroup = modeGroupBox(eqslDownloadPage, "cbModeGroupeQSL", QRect(246, 14, 206, 30));
    connect(lotwUnmatchedButton, &QPushButton::clicked, this,
            [this] { openUnmatched(ReportForm::Lotw); });
    connect(eqslUnmatchedButton, &QPushButton::clicked, this,
            [this] { openUnmatched(ReportForm::Eqsl); });
}

// Queues a form for showUnmatchedAfterRun. A form is queued at most once, so two calls for
// ReportForm::Lotw during one run open its window once.
void MainWindow::showUnmatched(ReportForm form) {
    if (!unmatchedToShow_.contains(form))
        unmatchedToShow_.append(form);
}

// Each button is enabled only while HasKeptUnmatched reports kept confirmations for its form.
void MainWindow::updateUnmatchedButtons() {
    lotwUnmatchedButton->setEnabled(HasKeptUnmatched(ReportForm::Lotw));
    eqslUnmatchedButton->setEnabled(HasKeptUnmatched(ReportForm::Eqsl));
}

void MainWindow::showUnmatchedAfterRun() {
    updateUnmatchedButtons();
    // The queue is emptied before the close check, so forms queued in a run that ends by closing
    // the window are dropped rather than opened after a later run.
    const QList<ReportForm> forms = std::exchange(unmatchedToShow_, {});
    if (closeAfterRun_)
        return;
    for (const ReportForm form : forms)
        openUnmatched(form);
}

// Reading the confirmations goes through runWorkflow. show, raise and activateWindow bring an
// existing window to the front as well as a new one.
void MainWindow::openUnmatched(ReportForm form) {
    runWorkflow([this, form](WorkflowContext& context) {
        const QList<UnmatchedConfirmation> confirmations = ReviewUnmatched(context, form);
        UnmatchedWindow& window = unmatchedWindow();
        window.showConfirmations(form, confirmations);
        window.show();
        window.raise();
        window.activateWindow();
    });
}

void MainWindow::confirmUnmatched(const QList<TickedCandidate>& ticked) {
    // The request is not queued. The note tells the user to press the button again, because
    // nothing will retry it.
    if (workflowRunning_) {
        unmatchedWindow().showNote(QStringLiteral("A run is under way: press \"Confirm selected\" "
                                                  "again when it has ended."));
        return;
    }
    runWorkflow([this, &ticked](WorkflowContext& context) {
        unmatchedWindow().showConfirmed(ConfirmTicked(context, ticked));
    });
}

// Made on first use, parented to the main window. confirmRequested is connected only here, at
// creation, so one press never reaches confirmUnmatched twice.
UnmatchedWindow& MainWindow::unmatchedWindow() {
    if (!unmatchedWindow_) {
        unmatchedWindow_ = new UnmatchedWindow(this);
        connect(unmatchedWindow_, &UnmatchedWindow::confirmRequested, this,
                &MainWindow::confirmUnmatched);
    }
    return *unmatchedWindow_;
}

} // namespace qslsync
