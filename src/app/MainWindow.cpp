/*
 * The program's main window: a tab for each of LoTW upload, LoTW download, eQSL download and Club
 * Log, with an action button that runs the current tab's workflow. Every run goes through
 * runWorkflow, which allows one run at a time, takes the install folder's run lock, builds a
 * WorkflowContext from the host configuration, the log database and this window, and afterwards
 * adopts any log newly chosen in the host program. The window is also the workflows' view of the
 * user: the methods after "The window as the workflows see it" hand over the controls' values and
 * show progress, results, messages and previews. Three static hooks, empty by default, can replace
 * how a tab's workflow is run, how a web page is opened and how an ADIF file is chosen. A timer
 * polls the host program's log selection.
 */
#include "MainWindow.h"

#include "ClubLogInfoWindow.h"
#include "ErrorBox.h"
#include "HistoryWindow.h"
#include "PreviewWindow.h"
#include "ProductName.h"
#include "ServiceBadge.h"
#include "UploadCheckWindow.h"
#include "WindowFont.h"
#include "WindowPosition.h"
#include "core/WaitPoint.h"
#include "hostlog/HostWindows.h"
#include "hostlog/RunLock.h"
#include "services/ClubLogUpload.h"
#include "services/EqslDownload.h"
#include "services/ServiceAddresses.h"
#include "services/ServiceSettings.h"
#include "services/Startup.h"
#include "services/UndoRun.h"
#include "services/UploadCheck.h"
#include "services/WorkflowContext.h"
#include "services/Workflows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <utility>

namespace qslsync {

namespace {

// tab is used as an index into workflows, so the tab values below ClubLogTab must follow the
// array's order.
void runTabWorkflow(MainWindow::Tab tab, WorkflowContext& context) {
    // The Club Log tab has no workflow of its own: its action button is disabled.
    const Workflow workflows[] = {Workflow::LotwUpload, Workflow::LotwDownload,
                                  Workflow::EqslDownload};
    if (tab < MainWindow::ClubLogTab)
        RunWorkflow(workflows[tab], context);
}

QString chooseAdifFile(QWidget* parent) {
#ifdef Q_OS_WIN
    const QString start = QStringLiteral("C:\\");
#else
    const QString start = QDir::homePath();
#endif
    // The path is empty when the dialog is cancelled.
    return QFileDialog::getOpenFileName(parent, QString(), start, QStringLiteral("adif (*.adi)"));
}

// A result line too long for its label, such as "Confirmed: 1234 QSO, 56 by mode group" on the
// narrow LoTW Download tab, is set in a smaller font rather than cut off.
void fitResultLine(QLabel* label, const QString& text) {
    label->setText(text);
    QFont font = label->font();
    // Each call starts again from 10 points, so a short text that follows a long one gets its full
    // size back.
    font.setPointSize(10); // the result lines' size (MainWindowLayout.cpp)
    const auto fits = [&] {
        return QFontMetrics(font)
                   .boundingRect(label->contentsRect(), Qt::TextWordWrap, text)
                   .height() <= label->contentsRect().height();
    };
    // Shrinks one point at a time and stops at 7 points, where the text is set even if it still
    // does not fit.
    while (font.pointSize() > 7 && !fits())
        font.setPointSize(font.pointSize() - 1);
    label->setFont(font);
}

// Each hook lives in a function-local static; an empty function means the built-in behaviour is
// used.
MainWindow::WorkflowRunner& workflowRunner() {
    static MainWindow::WorkflowRunner runner;
    return runner;
}

MainWindow::UrlOpener& urlOpener() {
    static MainWindow::UrlOpener opener;
    return opener;
}

MainWindow::FileChooser& fileChooser() {
    static MainWindow::FileChooser chooser;
    return chooser;
}

} // namespace

MainWindow::WorkflowRunner MainWindow::setWorkflowRunner(WorkflowRunner runner) {
    // The previous hook is returned, so a caller can put it back afterwards.
    return std::exchange(workflowRunner(), std::move(runner));
}

MainWindow::UrlOpener MainWindow::setUrlOpener(UrlOpener opener) {
    return std::exchange(urlOpener(), std::move(opener));
}

MainWindow::FileChooser MainWindow::setFileChooser(FileChooser chooser) {
    return std::exchange(fileChooser(), std::move(chooser));
}

MainWindow::MainWindow(HostConfig& config, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      config_(config), previousJournal_(Journal::setCurrent(&journal_)) {
    setObjectName(QStringLiteral("frmMain"));
    setFixedSize(457, 335);
    setCaption(QString());
    createControls();
    // Set once every control exists, so that it reaches the tab pages too, which Qt reparents.
    setFont(WindowFont(8));
    connectHandlers();
    // The handlers are connected before the configuration is loaded, so setting the controls'
    // starting values already goes through them.
    updateUnmatchedButtons();
    hostLogPoll->start();
    RunGuarded(this, [this] { loadHostConfiguration(); });
}

MainWindow::~MainWindow() {
    // A window that was shown but never closed keeps its state all the same.
    if (shownBefore_ && !stateSaved_)
        saveWindowState();
    // ownClubLogInfo_ is set only when clubLogInfo() created the window itself; a window passed to
    // setClubLogInfoWindow is not deleted here.
    delete ownClubLogInfo_;
    Journal::setCurrent(previousJournal_);
}

void MainWindow::connectHandlers() {
    connect(tabs, &QTabWidget::currentChanged, this, &MainWindow::tabChanged);
    connect(actionButton, &QPushButton::clicked, this, &MainWindow::runActionOfTab);
    connect(historyButton, &QPushButton::clicked, this, &MainWindow::openHistory);
    connect(lotwInterval, &QCheckBox::toggled, this, &MainWindow::showLotwInterval);
    connect(eqslInterval, &QCheckBox::toggled, this, &MainWindow::showEqslInterval);
    connect(showClubLogPassword, &QCheckBox::toggled, this, &MainWindow::showOrHideClubLogPassword);
    connect(lotwUploadBadge, &ServiceBadge::clicked, this, &MainWindow::openLotwLoginPage);
    connect(lotwDownloadBadge, &ServiceBadge::clicked, this, &MainWindow::openLotwLoginPage);
    connect(eqslBadge, &ServiceBadge::clicked, this, &MainWindow::openEqslLoginPage);
    connect(ignoreListButton, &QPushButton::clicked, this, &MainWindow::openIgnoreList);
    connect(uploadAdifButton, &QPushButton::clicked, this, &MainWindow::uploadAdifToClubLog);
    connect(checkUploadsButton, &QPushButton::clicked, this, &MainWindow::checkUploads);
    connect(hostLogPoll, &QTimer::timeout, this, &MainWindow::followHostLogSelection);
    connect(clubLogPassword, &QLineEdit::textEdited, this, &MainWindow::notePasswordNotKept);
}

void MainWindow::loadHostConfiguration() {
    versionText->setText(ProductName() + QLatin1Char(' ') + QStringLiteral(QSLSYNC_VERSION));

    const StartupValues startup = LoadStartup(config_, database_);
    if (startup.trustedQslPath)
        trustedQslPath->setText(*startup.trustedQslPath);
    // Adding items can change the edit text of the station location box, so the text it held is
    // saved first and put back afterwards.
    const QString locationText = stationLocation->currentText();
    stationLocation->addItems(startup.stationLocations);
    stationLocation->setEditText(locationText);
    if (startup.lotwDate)
        lotwSince->setDate(*startup.lotwDate);
    if (startup.eqslDate)
        eqslSince->setDate(*startup.eqslDate);
    if (startup.caption)
        setCaption(*startup.caption);
    if (!startup.error.isEmpty())
        ShowErrorBox(this, startup.error);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is restored
    // from a minimize; only the program's own show requests go on.
    if (event->spontaneous())
        return;
    if (!shownBefore_) {
        shownBefore_ = true;
        // The saved window state is restored once, at the first show.
        RunGuarded(this, [this] { restoreWindowState(); });
    }
    RunGuarded(this, [this] { updateActionForTab(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, and with it every event loop a run waits in:
    // the request in flight would be cut and later messages would go unseen. The window closes
    // once the run has ended instead.
    if (workflowRunning_) {
        // runWorkflow checks this flag when the run ends and calls close() again, which then
        // passes.
        closeAfterRun_ = true;
        statusBar->showMessage(QStringLiteral("A run is in progress: the window closes when it "
                                              "has ended."));
        event->ignore();
        return;
    }
    saveWindowState();
    // Keeps the destructor from saving the state a second time.
    stateSaved_ = true;
    if (clubLogInfo_)
        clubLogInfo_->closeReport();
    event->accept();
}

void MainWindow::updateActionForTab() {
    switch (tabs->currentIndex()) {
    case LotwUploadTab:
        progressBar->setEnabled(true);
        actionButton->setEnabled(true);
        actionButton->setText(QStringLiteral("Upload report"));
        break;
    case LotwDownloadTab:
    case EqslDownloadTab:
        progressBar->setEnabled(true);
        actionButton->setEnabled(true);
        actionButton->setText(QStringLiteral("Download report"));
        break;
    default:
        // The Club Log tab, and any other index, has no action: the button and the progress bar
        // are disabled.
        progressBar->setEnabled(false);
        actionButton->setEnabled(false);
        break;
    }
}

void MainWindow::tabChanged() {
    progressBar->setValue(0);
    updateActionForTab();
}

void MainWindow::runActionOfTab() {
    // The tab is taken at the press, so switching tabs during the run does not change which
    // workflow runs.
    const auto tab = static_cast<Tab>(tabs->currentIndex());
    runWorkflow([tab](WorkflowContext& context) {
        if (workflowRunner())
            workflowRunner()(tab, context);
        else
            runTabWorkflow(tab, context);
    });
}

void MainWindow::uploadAdifToClubLog() {
    runWorkflow(
        [this](WorkflowContext& context) {
            // The file is chosen inside the run, so a second press while the dialog is open is
            // ignored.
            const QString path = fileChooser() ? fileChooser()(this) : chooseAdifFile(this);
            RunClubLogOnDemand(context, path);
        },
        /*changesLog=*/false);
}

void MainWindow::checkUploads() {
    runWorkflow(
        [](WorkflowContext& context) { CheckLotwUploads(context, UploadCheckStart::OnDemand); });
}

// The undo of a run is a run of the program like any other: one at a time, and journaled.
void MainWindow::openHistory() {
    if (workflowRunning_)
        return;
    HistoryWindow history(
        journal_, database_,
        [this](const UndoPlan& plan) {
            std::optional<QString> result;
            // result stays empty when the body did not run (a run was already going or the lock
            // was not obtained) or did not finish.
            runWorkflow([&](WorkflowContext& context) { result = UndoRun(context, plan); });
            return result;
        },
        this);
    history.exec();
}

void MainWindow::runWorkflow(const std::function<void(WorkflowContext&)>& body, bool changesLog) {
    // A workflow lets window events through while it waits, so a second press can arrive in
    // the middle of a run; it is ignored.
    if (workflowRunning_)
        return;
    {
        // The flag goes back to false when the block is left, by an exception as well.
        const QScopedValueRollback running(workflowRunning_, true);
        // Taken for this run only, so that a window left open does not block a scheduled run.
        RunLock lock(config_.installPath);
        if (!changesLog || waitForRunLock(lock))
            RunGuarded(this, [&] {
                WorkflowContext context{config_, database_, *this, ServiceSettings::loadDefault(),
                                        journal_};
                body(context);
            });
    }
    // followHostLogSelection returns at once while a run is marked, so it is called here, after
    // the flag has been reset.
    followHostLogSelection();
    showUnmatchedAfterRun();
    // Set by closeEvent when the window was closed during the run.
    if (closeAfterRun_)
        close();
}

void MainWindow::showLotwInterval() {
    const bool visible = lotwInterval->isChecked();
    for (QWidget* interval : std::initializer_list<QWidget*>{lotwStartLabel, lotwIntervalStart,
                                                             lotwEndLabel, lotwIntervalEnd})
        interval->setVisible(visible);
}

void MainWindow::showEqslInterval() {
    const bool visible = eqslInterval->isChecked();
    for (QWidget* interval : std::initializer_list<QWidget*>{eqslStartLabel, eqslIntervalStart,
                                                             eqslEndLabel, eqslIntervalEnd})
        interval->setVisible(visible);
}

void MainWindow::showOrHideClubLogPassword() {
    clubLogPassword->setEchoMode(showClubLogPassword->isChecked() ? QLineEdit::Normal
                                                                  : QLineEdit::Password);
}

void MainWindow::openLoginPage(const std::function<QUrl()>& page) {
    RunGuarded(this, [&] {
        const QUrl url = page();
        if (urlOpener())
            urlOpener()(url);
        else
            QDesktopServices::openUrl(url);
    });
}

void MainWindow::openLotwLoginPage() {
    openLoginPage([this] {
        return LotwLoginPage(ServiceSettings::loadDefault(), config_.log.lotwUser,
                             config_.log.lotwPassword);
    });
}

void MainWindow::openEqslLoginPage() {
    openLoginPage([this] {
        return EqslLoginPage(ServiceSettings::loadDefault(), config_.log.eqslUser,
                             config_.log.eqslPassword);
    });
}

void MainWindow::openIgnoreList() {
    RunGuarded(this, [] { OpenIgnoreList(); });
}

void MainWindow::followHostLogSelection() {
    // A workflow reads the current log's table and set at several of its steps; a new log is
    // adopted only once the run has ended (runWorkflow looks again right after it).
    if (workflowRunning_)
        return;
    RunGuarded(this, [this] {
        // Nothing changes when no selector text can be read or when the same log is still
        // selected.
        const std::optional<QString> selected = HostWindows::current().logSelectorText();
        if (!selected || *selected == config_.logName)
            return;
        config_.logName = *selected;
        setCaption(*selected);
        // The new log's settings are read from the database, so the next run uses that log's
        // accounts.
        config_.log = database_.logSettings(*selected);
    });
}

// The window as the workflows see it.

void MainWindow::setProgress(int percent) {
    progressBar->setValue(percent);
}

void MainWindow::setCaption(const QString& caption) {
    // A window without a caption would show the executable's name instead.
    setWindowTitle(caption.isEmpty() ? ProductName() : caption);
}

void MainWindow::setResult(ResultLabel label, const QString& text) {
    switch (label) {
    case ResultLabel::LotwUpload:
        fitResultLine(lotwUploadResult, text);
        break;
    case ResultLabel::LotwDownload:
        fitResultLine(lotwDownloadResult, text);
        break;
    case ResultLabel::Eqsl:
        fitResultLine(eqslResult, text);
        break;
    }
}

void MainWindow::showMessage(MessageIcon icon, const QString& text) {
    BeforeWaiting();
    ShowMessageBox(this, icon, text);
}

LotwUploadInputs MainWindow::lotwUploadInputs() {
    return {trustedQslPath->text(), stationLocation->currentText(), keepWorkingFiles->isChecked(),
            clubLogWithLotw->isChecked(), lotwUploadPreview->isChecked()};
}

DownloadInputs MainWindow::downloadInputs(SinceDate which) {
    DownloadInputs inputs;
    // The brace lists do not set matchWithinModeGroup; it is set after them from the tab's own
    // check box.
    if (which == SinceDate::Lotw)
        inputs = {lotwSince->date(), lotwInterval->isChecked(), lotwIntervalStart->date(),
                  lotwIntervalEnd->date(), lotwDownloadPreview->isChecked()};
    else
        inputs = {eqslSince->date(), eqslInterval->isChecked(), eqslIntervalStart->date(),
                  eqslIntervalEnd->date(), eqslPreview->isChecked()};
    inputs.matchWithinModeGroup =
        (which == SinceDate::Lotw ? lotwModeGroup : eqslModeGroup)->isChecked();
    return inputs;
}

void MainWindow::setSinceDate(SinceDate which, const QDate& date) {
    (which == SinceDate::Lotw ? lotwSince : eqslSince)->setDate(date);
}

CopyOptions MainWindow::copyOptions() {
    return {copyGrid->isChecked(), copyState->isChecked(), copyIota->isChecked(),
            copyCounty->isChecked(), countyField->currentText()};
}

ClubLogAccount MainWindow::clubLogAccount() {
    return {clubLogEmail->text(), clubLogPassword->text(), clubLogCallsign->text()};
}

bool MainWindow::confirmPreview(const ChangePreview& preview) {
    BeforeWaiting();
    PreviewWindow window(preview, this);
    return window.exec() == QDialog::Accepted;
}

void MainWindow::setClubLogInfoWindow(ClubLogInfoWindow* window) {
    clubLogInfo_ = window;
    // The saved position is applied only once the main window has been shown; before that, the
    // window is just remembered.
    if (window && shownBefore_)
        RestoreWindowPosition(clubLogInfoState_, *window);
}

ClubLogInfoWindow& MainWindow::clubLogInfo() {
    // The window is created on first use when none has been given.
    if (!clubLogInfo_) {
        ownClubLogInfo_ = new ClubLogInfoWindow;
        setClubLogInfoWindow(ownClubLogInfo_);
    }
    return *clubLogInfo_;
}

void MainWindow::openClubLogInfo() {
    clubLogInfo().openReport();
}

void MainWindow::addClubLogInfoLine(const QString& line) {
    clubLogInfo().addLine(line);
}

void MainWindow::closeClubLogInfo() {
    clubLogInfo().closeReport();
}

void MainWindow::showUploadCheck(const UploadCheckReport& report) {
    if (!uploadCheck_) {
        // Created once with this window as its parent, and reused for each later report.
        uploadCheck_ = new UploadCheckWindow(
            [this](const LotwUploadRecord& upload) {
                // Stays false when the body did not run or stopped before its end, so the caller
                // learns whether the upload was sent again.
                bool ran = false;
                runWorkflow([&](WorkflowContext& context) {
                    SendUploadAgain(context, upload);
                    ran = true;
                });
                return ran;
            },
            this);
    }
    uploadCheck_->showReport(report);
}

} // namespace qslsync
