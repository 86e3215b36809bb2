#pragma once

#include "hostlog/HostConfig.h"
#include "hostlog/LogDatabase.h"
#include "services/LotwIni.h"
#include "services/WorkflowUi.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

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

class Error;
class ServiceBadge;
class TfrmClublog;
struct WorkflowContext;

// The main window: four tabs, one action button that runs the workflow of the tab in view, the
// window state kept in lotw.ini, and the host logger's current log followed once a second.
class TfrmMain : public QWidget, public WorkflowUi {
    Q_OBJECT
public:
    enum Tab { LotwUploadTab, LotwDownloadTab, EqslDownloadTab, ClubLogTab };

    // Loads the host configuration into config, which lives as long as the program.
    explicit TfrmMain(HostConfig& config, QWidget* parent = nullptr);
    ~TfrmMain() override;

    HostConfig& config() { return config_; }
    LogDatabase& database() { return database_; }
    // The info window made at start-up; without one the window makes its own when needed. Its
    // position is kept in lotw.ini with the main window's state.
    void setClubLogInfoWindow(TfrmClublog* window);
    bool workflowRunning() const { return workflowRunning_; }

    // Replaceable for tests: what runs for a tab, how a web page is opened, how the ADIF file
    // is picked. An empty function puts the program's own back.
    using WorkflowRunner = std::function<void(Tab, WorkflowContext&)>;
    using UrlOpener = std::function<void(const QUrl&)>;
    using FileChooser = std::function<QString(QWidget*)>;
    static void setWorkflowRunner(WorkflowRunner runner);
    static void setUrlOpener(UrlOpener opener);
    static void setFileChooser(FileChooser chooser);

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
    void openClubLogInfo() override;
    void addClubLogInfoLine(const QString& line) override;
    void closeClubLogInfo() override;

    // Bottom panel.
    QFrame* RzPanel1;
    QProgressBar* ProgressBar;
    QPushButton* btnAction;
    QStatusBar* StatusBar;
    QLabel* StatusText;
    // Tabs.
    QTabWidget* RzPageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    // "LoTW Upload".
    ServiceBadge* Image1;
    QLabel* Label1;
    QLineEdit* edTrustedQSLPatch;
    QLabel* Label2;
    QComboBox* edLocation;
    QCheckBox* cbKeep;
    QLabel* lbLoTW;
    // "LoTW Download".
    ServiceBadge* Image3;
    QLabel* lbLoTWDownload;
    QDateEdit* DateTimePickerLoTW;
    QCheckBox* cbUpdateloc;
    QCheckBox* cbUpdatestate;
    QCheckBox* cbUpdateIOTA;
    QCheckBox* cbCNTY;
    QComboBox* cmbCNTY;
    QFrame* Bevel1;
    QCheckBox* cbLoadfromDate;
    QLabel* Label5;
    QDateEdit* DateTimePicker1;
    QLabel* Label6;
    QDateEdit* DateTimePicker2;
    // "eQSL Download".
    ServiceBadge* Image4;
    QLabel* lbeQSL;
    QDateEdit* DateTimePickereQSL;
    QPushButton* btnIgnoreList;
    QFrame* Bevel2;
    QCheckBox* cbInterval;
    QLabel* Label7;
    QDateEdit* DateTimePicker3;
    QLabel* Label8;
    QDateEdit* DateTimePicker4;
    // "Clublog settings".
    ServiceBadge* Image2;
    QLabel* lbEmail;
    QLineEdit* clublogemail;
    QLabel* Label3;
    QLineEdit* callsign;
    QLabel* Label4;
    QLineEdit* password;
    QCheckBox* CheckBox1;
    QCheckBox* cbClublog;
    QPushButton* btnADIF;

    QTimer* Timer;

public Q_SLOTS:
    void FormCreate();
    void FormShow();
    void RzPageControl1Click();
    void btnActionClick();
    void cbLoadfromDateClick();
    void cbIntervalClick();
    void CheckBox1Click();
    void Image1Click();
    void Image3Click();
    void Image4Click();
    void TimerTimer();
    void btnIgnoreListClick();
    void btnADIFClick();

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

    // Window state in lotw.ini.
    void restoreWindowState();
    void saveWindowState();
    void writeStateSections(const QList<IniSection>& sections);
    void tellStateFileProblem(const Error& error);
    void restoreClubLogPassword(const IniEntries& state);
    void saveClubLogPassword();
    void notePasswordNotKept();

    // Runs body as a workflow: one at a time, and the log selector is looked at again right
    // after it, since the timer leaves a new log alone while a run is under way.
    void runWorkflow(const std::function<void(WorkflowContext&)>& body);
    void openLoginPage(const std::function<QUrl()>& page);
    TfrmClublog& clubLogInfo();

    HostConfig& config_;
    LogDatabase database_;
    QPointer<TfrmClublog> clubLogInfo_;
    TfrmClublog* ownClubLogInfo_ = nullptr;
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
