/*
 * Implements the main window. The constructor builds the controls, connects them, starts the timer
 * and loads the start-up values. The action button runs the visible tab's workflow through
 * runWorkflow, which allows one run at a time and tracks it in workflowRunning_. During a run the
 * workflows reach the window through its WorkflowUi methods, reading inputs and writing progress
 * and results. TimerTimer follows the host logger's selected log, and a close requested during a
 * run is deferred until the run ends. The test hooks live in function-local statics that are
 * shared by every instance.
 */
#include "TfrmMain.h"

#include "ErrorBox.h"
#include "LoginPages.h"
#include "ProductName.h"
#include "ServiceBadge.h"
#include "TfrmClublog.h"
#include "WindowFont.h"
#include "WindowPosition.h"
#include "hostlog/HostWindows.h"
#include "services/ClubLogUpload.h"
#include "services/EqslDownload.h"
#include "services/LotwDownload.h"
#include "services/LotwUpload.h"
#include "services/ServiceSettings.h"
#include "services/Startup.h"
#include "services/WorkflowContext.h"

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

namespace qslsync {

namespace {

// The Club Log tab has no workflow here; FormShow disables the action button on that tab.
void runTabWorkflow(TfrmMain::Tab tab, WorkflowContext& context) {
    switch (tab) {
    case TfrmMain::LotwUploadTab:
        RunLotwUpload(context);
        break;
    case TfrmMain::LotwDownloadTab:
        RunLotwDownload(context);
        break;
    case TfrmMain::EqslDownloadTab:
        RunEqslDownload(context);
        break;
    case TfrmMain::ClubLogTab:
        break;
    }
}

QString chooseAdifFile(QWidget* parent) {
#ifdef Q_OS_WIN
    const QString start = QStringLiteral("C:\\");
#else
    const QString start = QDir::homePath();
#endif
    return QFileDialog::getOpenFileName(parent, QString(), start, QStringLiteral("adif (*.adi)"));
}

// A function-local static, empty until a test sets it. Callers test it for emptiness on each use,
// so clearing it restores the built-in behaviour.
TfrmMain::WorkflowRunner& workflowRunner() {
    static TfrmMain::WorkflowRunner runner;
    return runner;
}

TfrmMain::UrlOpener& urlOpener() {
    static TfrmMain::UrlOpener opener;
    return opener;
}

TfrmMain::FileChooser& fileChooser() {
    static TfrmMain::FileChooser chooser;
    return chooser;
}

} // namespace

void TfrmMain::setWorkflowRunner(WorkflowRunner runner) {
    workflowRunner() = std::move(runner);
}

void TfrmMain::setUrlOpener(UrlOpener opener) {
    urlOpener() = std::move(opener);
}

void TfrmMain::setFileChooser(FileChooser chooser) {
    fileChooser() = std::move(chooser);
}

// The order matters: connectHandlers needs the controls createControls made, and FormCreate fills
// controls that must already exist.
TfrmMain::TfrmMain(HostConfig& config, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      config_(config) {
    setObjectName(QStringLiteral("frmMain"));
    setFixedSize(457, 335);
    setCaption(QString());
    createControls();
    // Set once every control exists, so that it reaches the tab pages too, which Qt reparents.
    setFont(WindowFont(8));
    connectHandlers();
    Timer->start();
    // FormCreate runs through RunGuarded, like the other handlers.
    RunGuarded(this, [this] { FormCreate(); });
}

// Only the window made by clubLogInfo() is deleted here; a window passed to setClubLogInfoWindow
// is not.
TfrmMain::~TfrmMain() {
    // A window that was shown but never closed keeps its state all the same.
    if (shownBefore_ && !stateSaved_)
        saveWindowState();
    delete ownClubLogInfo_;
}

void TfrmMain::connectHandlers() {
    connect(RzPageControl1, &QTabWidget::currentChanged, this, &TfrmMain::RzPageControl1Click);
    connect(btnAction, &QPushButton::clicked, this, &TfrmMain::btnActionClick);
    connect(cbLoadfromDate, &QCheckBox::toggled, this, &TfrmMain::cbLoadfromDateClick);
    connect(cbInterval, &QCheckBox::toggled, this, &TfrmMain::cbIntervalClick);
    connect(CheckBox1, &QCheckBox::toggled, this, &TfrmMain::CheckBox1Click);
    connect(Image1, &ServiceBadge::clicked, this, &TfrmMain::Image1Click);
    connect(Image3, &ServiceBadge::clicked, this, &TfrmMain::Image3Click);
    connect(Image4, &ServiceBadge::clicked, this, &TfrmMain::Image4Click);
    connect(btnIgnoreList, &QPushButton::clicked, this, &TfrmMain::btnIgnoreListClick);
    connect(btnADIF, &QPushButton::clicked, this, &TfrmMain::btnADIFClick);
    connect(Timer, &QTimer::timeout, this, &TfrmMain::TimerTimer);
    // textEdited fires only for the user's own edits, not for setText, so filling the password in
    // code does not trigger notePasswordNotKept.
    connect(password, &QLineEdit::textEdited, this, &TfrmMain::notePasswordNotKept);
}

void TfrmMain::FormCreate() {
    StatusText->setText(ProductName() + QLatin1Char(' ') + QStringLiteral(QSLSYNC_VERSION));

    // Each start-up value is optional, and only values that are present overwrite what the
    // controls already hold.
    const StartupValues startup = LoadStartup(config_, database_);
    if (startup.trustedQslPath)
        edTrustedQSLPatch->setText(*startup.trustedQslPath);
    // Adding items to an empty editable combo box selects the first one and changes its text, so
    // the typed text is saved before addItems and put back after.
    const QString locationText = edLocation->currentText();
    edLocation->addItems(startup.stationLocations);
    edLocation->setEditText(locationText);
    if (startup.lotwDate)
        DateTimePickerLoTW->setDate(*startup.lotwDate);
    if (startup.eqslDate)
        DateTimePickereQSL->setDate(*startup.eqslDate);
    if (startup.caption)
        setCaption(*startup.caption);
    // The error box comes last, after every value that did load has been applied.
    if (!startup.error.isEmpty())
        ShowErrorBox(this, startup.error);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events, such as the window being restored from minimised, change nothing.
    // Only show calls made by the program go on.
    if (event->spontaneous())
        return;
    // The stored state is restored on the first show only, so later shows keep the position the
    // user has since chosen.
    if (!shownBefore_) {
        shownBefore_ = true;
        RunGuarded(this, [this] { restoreWindowState(); });
    }
    RunGuarded(this, [this] { FormShow(); });
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, and with it every event loop a run waits in:
    // the request in flight would be cut and later messages would go unseen. The window closes
    // once the run has ended instead.
    if (workflowRunning_) {
        closeAfterRun_ = true;
        StatusBar->showMessage(QStringLiteral("A run is in progress: the window closes when it "
                                              "has ended."));
        event->ignore();
        return;
    }
    // stateSaved_ stops the destructor from saving the same state a second time.
    saveWindowState();
    stateSaved_ = true;
    // The info window is a separate top-level window, so it is hidden here or it would stay on
    // screen.
    if (clubLogInfo_)
        clubLogInfo_->closeReport();
    event->accept();
}

// Sets up the action button for the tab in view: Upload on the LoTW upload tab, Download on both
// download tabs, and disabled on the Club Log tab.
void TfrmMain::FormShow() {
    switch (RzPageControl1->currentIndex()) {
    case LotwUploadTab:
        ProgressBar->setEnabled(true);
        btnAction->setEnabled(true);
        btnAction->setText(QStringLiteral("Upload report"));
        break;
    case LotwDownloadTab:
    case EqslDownloadTab:
        ProgressBar->setEnabled(true);
        btnAction->setEnabled(true);
        btnAction->setText(QStringLiteral("Download report"));
        break;
    default:
        ProgressBar->setEnabled(false);
        btnAction->setEnabled(false);
        break;
    }
}

void TfrmMain::RzPageControl1Click() {
    // A new tab starts with an empty progress bar rather than showing the last run's progress.
    ProgressBar->setValue(0);
    FormShow();
}

void TfrmMain::btnActionClick() {
    // The tab is read when the button is clicked and captured by value, so the run uses the tab
    // that was clicked even if the view changes while the run waits.
    const auto tab = static_cast<Tab>(RzPageControl1->currentIndex());
    runWorkflow([tab](WorkflowContext& context) {
        if (workflowRunner())
            workflowRunner()(tab, context);
        else
            runTabWorkflow(tab, context);
    });
}

void TfrmMain::btnADIFClick() {
    runWorkflow([this](WorkflowContext& context) {
        // The file is chosen inside the workflow, so the dialog also runs under RunGuarded and
        // counts as part of the run.
        const QString path = fileChooser() ? fileChooser()(this) : chooseAdifFile(this);
        RunClubLogOnDemand(context, path);
    });
}

void TfrmMain::runWorkflow(const std::function<void(WorkflowContext&)>& body) {
    // A workflow lets window events through while it waits, so a second press can arrive in
    // the middle of a run; it is ignored.
    if (workflowRunning_)
        return;
    {
        // The rollback resets workflowRunning_ when the inner block ends, however the body leaves,
        // so the TimerTimer and close calls below see no run under way.
        const QScopedValueRollback running(workflowRunning_, true);
        RunGuarded(this, [&] {
            // Each run gets a fresh context with the service settings loaded again.
            WorkflowContext context{config_, database_, *this, ServiceSettings::loadDefault()};
            body(context);
        });
    }
    // The log check that the timer skipped during the run happens now.
    TimerTimer();
    // A close that was deferred during the run is carried out now; closeEvent then finds no run
    // and saves the window state.
    if (closeAfterRun_)
        close();
}

void TfrmMain::cbLoadfromDateClick() {
    const bool visible = cbLoadfromDate->isChecked();
    // The two from/to date pickers and their labels show only while "load from date" is ticked;
    // cbIntervalClick does the same for the eQSL tab.
    for (QWidget* interval :
         std::initializer_list<QWidget*>{Label5, DateTimePicker1, Label6, DateTimePicker2})
        interval->setVisible(visible);
}

void TfrmMain::cbIntervalClick() {
    const bool visible = cbInterval->isChecked();
    for (QWidget* interval :
         std::initializer_list<QWidget*>{Label7, DateTimePicker3, Label8, DateTimePicker4})
        interval->setVisible(visible);
}

void TfrmMain::CheckBox1Click() {
    password->setEchoMode(CheckBox1->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

// Both building the URL and opening it happen inside RunGuarded. A test opener replaces
// QDesktopServices only while it is set.
void TfrmMain::openLoginPage(const std::function<QUrl()>& page) {
    RunGuarded(this, [&] {
        const QUrl url = page();
        if (urlOpener())
            urlOpener()(url);
        else
            QDesktopServices::openUrl(url);
    });
}

void TfrmMain::Image1Click() {
    openLoginPage([this] { return LotwLoginPage(ServiceSettings::loadDefault(), config_); });
}

// The badge on the LoTW download tab opens the same LoTW login page as the upload tab's badge.
void TfrmMain::Image3Click() {
    Image1Click();
}

void TfrmMain::Image4Click() {
    openLoginPage([this] { return EqslLoginPage(ServiceSettings::loadDefault(), config_); });
}

void TfrmMain::btnIgnoreListClick() {
    RunGuarded(this, [] { OpenIgnoreList(); });
}

void TfrmMain::TimerTimer() {
    // A workflow reads the current log's table and set at several of its steps; a new log is
    // adopted only once the run has ended (runWorkflow looks again right after it).
    if (workflowRunning_)
        return;
    // Nothing changes if no log is selected or the selection matches LogName. Otherwise the new
    // log's name becomes the caption and its settings are read from the database.
    RunGuarded(this, [this] {
        const std::optional<QString> selected = HostWindows::system().logSelectorText();
        if (!selected || *selected == config_.LogName)
            return;
        config_.LogName = *selected;
        setCaption(*selected);
        config_.adoptLogSettings(database_.ReadLogSettings(*selected));
    });
}

// The window as the workflows see it.

void TfrmMain::setProgress(int percent) {
    // Called by the workflows during a run.
    ProgressBar->setValue(percent);
}

void TfrmMain::setCaption(const QString& caption) {
    // A window without a caption would show the executable's name instead.
    setWindowTitle(caption.isEmpty() ? ProductName() : caption);
}

// Each label value picks the text on its own tab: LoTW upload, LoTW download or eQSL.
void TfrmMain::setResult(ResultLabel label, const QString& text) {
    switch (label) {
    case ResultLabel::LotwUpload:
        lbLoTW->setText(text);
        break;
    case ResultLabel::LotwDownload:
        lbLoTWDownload->setText(text);
        break;
    case ResultLabel::Eqsl:
        lbeQSL->setText(text);
        break;
    }
}

void TfrmMain::showMessage(MessageIcon icon, const QString& text) {
    ShowMessageBox(this, icon, text);
}

LotwUploadInputs TfrmMain::lotwUploadInputs() {
    return {edTrustedQSLPatch->text(), edLocation->currentText(), cbKeep->isChecked(),
            cbClublog->isChecked()};
}

// SinceDate::Lotw reads the LoTW tab's since date, its interval check box and pickers 1 and 2. Any
// other value reads the eQSL tab's controls with pickers 3 and 4.
DownloadInputs TfrmMain::downloadInputs(SinceDate which) {
    if (which == SinceDate::Lotw)
        return {DateTimePickerLoTW->date(), cbLoadfromDate->isChecked(), DateTimePicker1->date(),
                DateTimePicker2->date()};
    return {DateTimePickereQSL->date(), cbInterval->isChecked(), DateTimePicker3->date(),
            DateTimePicker4->date()};
}

// Writes the new since date back to the picker of the same service.
void TfrmMain::setSinceDate(SinceDate which, const QDate& date) {
    (which == SinceDate::Lotw ? DateTimePickerLoTW : DateTimePickereQSL)->setDate(date);
}

CopyOptions TfrmMain::copyOptions() {
    return {cbUpdateloc->isChecked(), cbUpdatestate->isChecked(), cbUpdateIOTA->isChecked(),
            cbCNTY->isChecked(), cmbCNTY->currentText()};
}

ClubLogAccount TfrmMain::clubLogAccount() {
    return {clublogemail->text(), password->text(), callsign->text()};
}

// clubLogInfo_ is a QPointer and turns null if the window is deleted elsewhere. The stored
// position is applied here only once the main window has been shown.
void TfrmMain::setClubLogInfoWindow(TfrmClublog* window) {
    clubLogInfo_ = window;
    if (window && shownBefore_)
        RestoreWindowPosition(clubLogInfoState_, *window);
}

// Makes and owns a window on first use when none was supplied or the supplied one has gone. The
// destructor deletes it.
TfrmClublog& TfrmMain::clubLogInfo() {
    if (!clubLogInfo_) {
        ownClubLogInfo_ = new TfrmClublog;
        setClubLogInfoWindow(ownClubLogInfo_);
    }
    return *clubLogInfo_;
}

void TfrmMain::openClubLogInfo() {
    clubLogInfo().openReport();
}

void TfrmMain::addClubLogInfoLine(const QString& line) {
    clubLogInfo().addLine(line);
}

void TfrmMain::closeClubLogInfo() {
    clubLogInfo().closeReport();
}

} // namespace qslsync
