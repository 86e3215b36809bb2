#pragma once

// The main window's controls: the object name, by which lotw.ini, the style sheet and the tests
// know a control and which never changes, and the member behind it.
//
//   frmMain             the window itself      RzPageControl1      tabs
//   TabSheet1           lotwUploadPage         TabSheet2           lotwDownloadPage
//   TabSheet3           eqslDownloadPage       TabSheet4           clubLogPage
//   RzPanel1            bottomPanel            ProgressBar         progressBar
//   btnAction           actionButton           StatusBar           statusBar
//   StatusText          versionText            Timer               hostLogPoll
//   btnHistory          historyButton
// On the tab "LoTW Upload":
//   Image1              lotwUploadBadge        Label1              trustedQslPathLabel
//   edTrustedQSLPatch   trustedQslPath         Label2              stationLocationLabel
//   edLocation          stationLocation        cbKeep              keepWorkingFiles
//   lbLoTW              lotwUploadResult       btnCheckUploads     checkUploadsButton
//   cbPreviewUpload     lotwUploadPreview
// On the tab "LoTW Download":
//   Image3              lotwDownloadBadge      lbLoTWDownload      lotwDownloadResult
//   DateTimePickerLoTW  lotwSince              cbUpdateloc         copyGrid
//   cbUpdatestate       copyState              cbUpdateIOTA        copyIota
//   cbCNTY              copyCounty             cmbCNTY             countyField
//   Bevel1              lotwIntervalBevel      cbLoadfromDate      lotwInterval
//   Label5              lotwStartLabel         DateTimePicker1     lotwIntervalStart
//   Label6              lotwEndLabel           DateTimePicker2     lotwIntervalEnd
//   cbPreviewLoTW       lotwDownloadPreview
//   btnUnmatchedLoTW    lotwUnmatchedButton    cbModeGroupLoTW     lotwModeGroup
// On the tab "eQSL Download":
//   Image4              eqslBadge              lbeQSL              eqslResult
//   DateTimePickereQSL  eqslSince              btnIgnoreList       ignoreListButton
//   Bevel2              eqslIntervalBevel      cbInterval          eqslInterval
//   Label7              eqslStartLabel         DateTimePicker3     eqslIntervalStart
//   Label8              eqslEndLabel           DateTimePicker4     eqslIntervalEnd
//   cbPreviewEQSL       eqslPreview
//   btnUnmatchedeQSL    eqslUnmatchedButton    cbModeGroupeQSL     eqslModeGroup
// On the tab "Clublog settings":
//   Image2              clubLogBadge           lbEmail             clubLogEmailLabel
//   clublogemail        clubLogEmail           Label3              clubLogCallsignLabel
//   callsign            clubLogCallsign        Label4              clubLogPasswordLabel
//   password            clubLogPassword        CheckBox1           showClubLogPassword
//   cbClublog           clubLogWithLotw        btnADIF             uploadAdifButton

#include "hostlog/HostConfig.h"
#include "hostlog/Journal.h"
#include "hostlog/LogDatabase.h"
#include "services/LotwIni.h"
#include "services/WorkflowUi.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace qslsync {

class ClubLogInfoWindow;
class Error;
class RunLock;
class ServiceBadge;
class UploadCheckWindow;
class UnmatchedWindow;
struct TickedCandidate;
struct WorkflowContext;

// The main window: four tabs, one action button that runs the workflow of the tab in view, the
// window state kept in lotw.ini, and the host logger's current log followed once a second.
class MainWindow : public QWidget, public WorkflowUi {
    Q_OBJECT
public:
    enum Tab { LotwUploadTab, LotwDownloadTab, EqslDownloadTab, ClubLogTab };

    // Loads the host configuration into config, which lives as long as the program.
    explicit MainWindow(HostConfig& config, QWidget* parent = nullptr);
    ~MainWindow() override;

    HostConfig& config() { return config_; }
    LogDatabase& database() { return database_; }
    // The program's journal of changes, in the user's application data folder.
    Journal& journal() { return journal_; }
    // The info window made at start-up; without one the window makes its own when needed. Its
    // position is kept in lotw.ini with the main window's state.
    void setClubLogInfoWindow(ClubLogInfoWindow* window);
    bool workflowRunning() const { return workflowRunning_; }

    // Replaceable for tests: what runs for a tab, how a web page is opened, how the ADIF file
    // is picked. An empty function puts the program's own back; each setter returns what it
    // replaced.
    using WorkflowRunner = std::function<void(Tab, WorkflowContext&)>;
    using UrlOpener = std::function<void(const QUrl&)>;
    using FileChooser = std::function<QString(QWidget*)>;
    static WorkflowRunner setWorkflowRunner(WorkflowRunner runner);
    static UrlOpener setUrlOpener(UrlOpener opener);
    static FileChooser setFileChooser(FileChooser chooser);

    // WorkflowUi
    void setProgress(int percent) override;
    void setCaption(const QString& caption) override;
    void setResult(ResultLabel label, const QString& text) override;
    void showMessage(MessageIcon icon, const QString& text) override;
    LotwUploadInputs lotwUploadInputs() override;
    DownloadInputs downloadInputs(SinceDate which) override;
    void setSinceDate(SinceDate which, const QDate& date) override;
    CopyOptions copyOptions() override;
    ClubLogAccount clubLogAccount() override;
    bool confirmPreview(const ChangePreview& preview) override;
    void openClubLogInfo() override;
    void addClubLogInfoLine(const QString& line) override;
    void closeClubLogInfo() override;
    void showUploadCheck(const UploadCheckReport& report) override;
    void showUnmatched(ReportForm form) override;

public Q_SLOTS:
    // Adopts the log the host logger's log selector shows, once no run is under way.
    void followHostLogSelection();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createBottomPanel();
    void createLotwUploadTab();
    void createLotwDownloadTab();
    void createEqslTab();
    void createClubLogTab();
    void connectHandlers();

    // Handlers.
    void loadHostConfiguration();
    void updateActionForTab();
    void tabChanged();
    void runActionOfTab();
    void showLotwInterval();
    void showEqslInterval();
    void showOrHideClubLogPassword();
    void openLotwLoginPage();
    void openEqslLoginPage();
    void openIgnoreList();
    void uploadAdifToClubLog();
    void checkUploads();
    void openHistory();

    // Window state in lotw.ini.
    void restoreWindowState();
    void saveWindowState();
    void writeStateSections(const QList<IniSection>& sections);
    void tellStateFileProblem(const Error& error);
    void restoreClubLogPassword(const IniEntries& state);
    void saveClubLogPassword();
    void notePasswordNotKept();

    // Runs body as a workflow: one at a time, and the log selector is looked at again right
    // after it, since the poll leaves a new log alone while a run is under way. A workflow that
    // changes the log runs only under the run lock on it.
    void runWorkflow(const std::function<void(WorkflowContext&)>& body, bool changesLog = true);
    // Takes the lock, waiting while another program's run holds it and saying so in the status
    // bar; false when the window is closed meanwhile, or the lock cannot be made.
    bool waitForRunLock(RunLock& lock);
    void openLoginPage(const std::function<QUrl()>& page);
    ClubLogInfoWindow& clubLogInfo();

    // The window "Unmatched confirmations" (MainWindowUnmatched.cpp).
    void createUnmatchedControls();
    void openUnmatched(ReportForm form);
    void confirmUnmatched(const QList<TickedCandidate>& ticked);
    // After a run: the "Unmatched…" buttons follow the kept lists, and the window opens for the
    // lists a download has just kept.
    void showUnmatchedAfterRun();
    void updateUnmatchedButtons();
    UnmatchedWindow& unmatchedWindow();

    // Bottom panel.
    QFrame* bottomPanel;
    QProgressBar* progressBar;
    QPushButton* actionButton;
    QPushButton* historyButton;
    QStatusBar* statusBar;
    QLabel* versionText;
    // Tabs.
    QTabWidget* tabs;
    QWidget* lotwUploadPage;
    QWidget* lotwDownloadPage;
    QWidget* eqslDownloadPage;
    QWidget* clubLogPage;
    // "LoTW Upload".
    ServiceBadge* lotwUploadBadge;
    QLabel* trustedQslPathLabel;
    QLineEdit* trustedQslPath;
    QLabel* stationLocationLabel;
    QComboBox* stationLocation;
    QCheckBox* keepWorkingFiles;
    QLabel* lotwUploadResult;
    QPushButton* checkUploadsButton;
    QCheckBox* lotwUploadPreview;
    // "LoTW Download".
    ServiceBadge* lotwDownloadBadge;
    QLabel* lotwDownloadResult;
    QDateEdit* lotwSince;
    QCheckBox* copyGrid;
    QCheckBox* copyState;
    QCheckBox* copyIota;
    QCheckBox* copyCounty;
    QComboBox* countyField;
    QFrame* lotwIntervalBevel;
    QCheckBox* lotwInterval;
    QLabel* lotwStartLabel;
    QDateEdit* lotwIntervalStart;
    QLabel* lotwEndLabel;
    QDateEdit* lotwIntervalEnd;
    QCheckBox* lotwDownloadPreview;
    QPushButton* lotwUnmatchedButton;
    QCheckBox* lotwModeGroup;
    // "eQSL Download".
    ServiceBadge* eqslBadge;
    QLabel* eqslResult;
    QDateEdit* eqslSince;
    QPushButton* ignoreListButton;
    QFrame* eqslIntervalBevel;
    QCheckBox* eqslInterval;
    QLabel* eqslStartLabel;
    QDateEdit* eqslIntervalStart;
    QLabel* eqslEndLabel;
    QDateEdit* eqslIntervalEnd;
    QCheckBox* eqslPreview;
    QPushButton* eqslUnmatchedButton;
    QCheckBox* eqslModeGroup;
    // "Clublog settings".
    ServiceBadge* clubLogBadge;
    QLabel* clubLogEmailLabel;
    QLineEdit* clubLogEmail;
    QLabel* clubLogCallsignLabel;
    QLineEdit* clubLogCallsign;
    QLabel* clubLogPasswordLabel;
    QLineEdit* clubLogPassword;
    QCheckBox* showClubLogPassword;
    QCheckBox* clubLogWithLotw;
    QPushButton* uploadAdifButton;

    QTimer* hostLogPoll;

    HostConfig& config_;
    LogDatabase database_;
    Journal journal_;
    Journal* previousJournal_ = nullptr;
    QPointer<ClubLogInfoWindow> clubLogInfo_;
    ClubLogInfoWindow* ownClubLogInfo_ = nullptr;
    UploadCheckWindow* uploadCheck_ = nullptr;
    QPointer<UnmatchedWindow> unmatchedWindow_;
    // The services whose download kept unmatched confirmations during the run under way.
    QList<ReportForm> unmatchedToShow_;
    // The info window's stored position, read with the main window's state.
    IniEntries clubLogInfoState_;
    bool workflowRunning_ = false;
    bool closeAfterRun_ = false;
    bool shownBefore_ = false;
    bool stateSaved_ = false;
    bool stateFileProblemTold_ = false;
    bool credentialStoreMissing_ = false;
    bool toldPasswordNotKept_ = false;
};

} // namespace qslsync
