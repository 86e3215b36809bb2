// The main window's controls, placed as the window has always shown them: the window has a
// fixed size, so every control has a fixed place.
#include "MainWindow.h"
#include "ServiceBadge.h"
#include "services/SavedControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace qslsync {

namespace {

// Gives every control its object name and an absolute rectangle in its parent. lotw.ini, the style
// sheet and the tests find a control by this name, so a name must stay as it is even when the
// member is renamed. The function returns the same pointer, so it can wrap a `new` in place.
template <class Control>
Control* place(Control* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
    return control;
}

// Labels are 16 pixels tall unless a height is given. Two-line labels, such as Label1 at 32
// pixels, pass their own height and turn on word wrap.
QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
              int height = 16) {
    return place(new QLabel(text, parent), name, left, top, width, height);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, int left, int top,
                    int width) {
    return place(new QCheckBox(text, parent), name, left, top, width, 18);
}

// The popup gives a calendar to click. The fixed yyyy-MM-dd format shows the same date text in
// every locale, e.g. 2023-01-26.
QDateEdit* datePicker(QWidget* parent, const char* name, const QDate& date, int left, int top,
                      int width) {
    auto* picker = place(new QDateEdit(date, parent), name, left, top, width, 22);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

// A result line: red, bold, 10 pt. The style sheet may give a lighter red.
QLabel* resultLabel(QWidget* parent, const char* name, int left, int top, int width, int height) {
    // Only the palette's WindowText is set, so a style sheet rule for the label still wins over
    // this red. Word wrap lets a long result fill the label's height: lbLoTW, at 34 pixels, holds
    // two lines.
    QLabel* result = label(parent, name, QString(), left, top, width, height);
    QFont font = result->font();
    font.setBold(true);
    font.setPointSize(10);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    result->setPalette(palette);
    result->setWordWrap(true);
    return result;
}

// An editable drop-down list that keeps its own text when items are added.
// Compatibility: the station location and county field lists start out showing their own object
// names, as users of the program have always seen them.
QComboBox* editableList(QWidget* parent, const char* name, const QString& text,
                        const QStringList& items, int left, int top, int width) {
    // NoInsert keeps text typed by the user out of the item list.
    auto* list = place(new QComboBox(parent), name, left, top, width, 22);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(items);
    // The edit text is set last. Adding items to an empty list makes the first item current and
    // shows it, so countyField would show "State1" without this call.
    list->setEditText(text);
    return list;
}

QFrame* verticalBevel(QWidget* parent, const char* name, int left, int top, int height) {
    // A 3-pixel sunken vertical line divides the interval controls from the rest of their tab.
    auto* bevel = place(new QFrame(parent), name, left, top, 3, height);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    return bevel;
}

QLineEdit* accountEdit(QWidget* parent, const char* name, int left, int top) {
    // Each Club Log account field is 200 by 21 pixels at 10 pt with centred text. The three fields
    // share a left edge of 155, with 24 pixels between their tops.
    auto* edit = place(new QLineEdit(parent), name, left, top, 200, 21);
    QFont font = edit->font();
    font.setPointSize(10);
    edit->setFont(font);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

// Both interval pickers on both download tabs start at this one fixed date, until restored or
// changed.
const QDate initialIntervalDate(2023, 1, 26);

} // namespace

// The tab widget fills the top 248 pixels and the bottom panel takes the 87 below it, so the
// window's controls span 457 by 335 pixels. The tabs are added in the order of the enum Tab's
// values. restoreWindowState later finds a saved page by its object name and checks that it is one
// of these tabs.
void MainWindow::createControls() {
    tabs = place(new QTabWidget(this), "RzPageControl1", 0, 0, 457, 248);
    tabs->setDocumentMode(false);
    createLotwUploadTab();
    createLotwDownloadTab();
    createEqslTab();
    // lotwUnmatchedButton, lotwModeGroup, eqslUnmatchedButton and eqslModeGroup are not made by
    // the tab builders here. restoreWindowState sets both mode-group boxes, so they must exist
    // before it runs.
    createUnmatchedControls();
    createClubLogTab();
    createBottomPanel();

    // Only the one-second interval is set here. This function does not start the timer.
    hostLogPoll = new QTimer(this);
    hostLogPoll->setObjectName(QStringLiteral("Timer"));
    hostLogPoll->setInterval(1000);
}

void MainWindow::createBottomPanel() {
    bottomPanel = place(new QFrame(this), "RzPanel1", 0, 248, 457, 87);
    bottomPanel->setFrameShape(QFrame::StyledPanel);
    // A plain frame paints no background of its own. Without auto-fill, the grey Window colour set
    // below would not show.
    bottomPanel->setAutoFillBackground(true);
    QPalette silver = bottomPanel->palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    silver.setColor(QPalette::WindowText, Qt::black);
    bottomPanel->setPalette(silver);

    progressBar = place(new QProgressBar(bottomPanel), "ProgressBar", 15, 5, 418, 25);
    // The range matches setProgress's percent, and %p% shows the value as a percentage, e.g. 40
    // shows "40%".
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    progressBar->setFormat(QStringLiteral("%p%"));
    progressBar->setAlignment(Qt::AlignCenter);

    actionButton = place(new QPushButton(QStringLiteral("Action"), bottomPanel), "btnAction", 137,
                         35, 160, 28);
    historyButton = place(new QPushButton(QStringLiteral("History"), bottomPanel), "btnHistory",
                          343, 35, 90, 28);
    historyButton->setToolTip(QStringLiteral("The runs and their changes; undo a run"));

    statusBar = place(new QStatusBar(bottomPanel), "StatusBar", 2, 66, 453, 19);
    // The window has a fixed size, so a size grip would have nothing to resize.
    statusBar->setSizeGripEnabled(false);
    versionText = new QLabel(statusBar);
    versionText->setObjectName(QStringLiteral("StatusText"));
    versionText->setAlignment(Qt::AlignCenter);
    // The version text is a normal, not a permanent, status bar widget. A temporary message, such
    // as the run lock note, hides it until the message is cleared or times out.
    statusBar->addWidget(versionText, 1);
}

void MainWindow::createLotwUploadTab() {
    // The page is made without a parent. addTab makes the tab widget its parent, so the tab widget
    // deletes it.
    lotwUploadPage = new QWidget;
    lotwUploadPage->setObjectName(QStringLiteral("TabSheet1"));
    tabs->addTab(lotwUploadPage, QStringLiteral("LoTW Upload"));

    // The badge spans tops 8 to 174, and the Check uploads button sits just below it at 180.
    lotwUploadBadge =
        place(new ServiceBadge(QStringLiteral("LoTW"), QStringLiteral("Logbook of The World"),
                               QColor(0x1f, 0x4e, 0x9c), lotwUploadPage),
              "Image1", 6, 8, 214, 166);
    lotwUploadBadge->setCursor(Qt::PointingHandCursor);
    lotwUploadBadge->setToolTip(QStringLiteral("Open the LoTW login page"));
    trustedQslPathLabel =
        label(lotwUploadPage, "Label1",
              QStringLiteral("The path to tqsl.exe is written in Morvex_Log:"), 232, 10, 212, 32);
    trustedQslPathLabel->setWordWrap(true);
    // The line edit's object name keeps its spelling, since lotw.ini and the style sheet know the
    // control by that name.
    trustedQslPath = place(new QLineEdit(lotwUploadPage), "edTrustedQSLPatch", 232, 44, 212, 22);
    QFont bold = trustedQslPath->font();
    bold.setBold(true);
    trustedQslPath->setFont(bold);
    stationLocationLabel =
        label(lotwUploadPage, "Label2", QStringLiteral("Location name:"), 232, 78, 212);
    stationLocation =
        editableList(lotwUploadPage, "edLocation", QStringLiteral("edLocation"), {}, 232, 96, 212);
    keepWorkingFiles =
        checkBox(lotwUploadPage, "cbKeep", QStringLiteral("Save adi and tq8 files"), 232, 130, 212);
    lotwUploadPreview = checkBox(lotwUploadPage, "cbPreviewUpload",
                                 QStringLiteral("Preview changes first"), 232, 150, 212);
    // The result line ends at 206, the foot of the page's control area, under the two check boxes.
    lotwUploadResult = resultLabel(lotwUploadPage, "lbLoTW", 232, 172, 212, 34);
    checkUploadsButton = place(new QPushButton(QStringLiteral("Check uploads"), lotwUploadPage),
                               "btnCheckUploads", 6, 180, 214, 26);
    checkUploadsButton->setToolTip(QStringLiteral("Ask LoTW whether it holds every QSO uploaded"));
}

void MainWindow::createLotwDownloadTab() {
    lotwDownloadPage = new QWidget;
    lotwDownloadPage->setObjectName(QStringLiteral("TabSheet2"));
    tabs->addTab(lotwDownloadPage, QStringLiteral("LoTW Download"));

    lotwDownloadBadge =
        place(new ServiceBadge(QStringLiteral("LoTW"), QStringLiteral("Logbook of The World"),
                               QColor(0x1f, 0x4e, 0x9c), lotwDownloadPage),
              "Image3", 6, 8, 214, 166);
    lotwDownloadBadge->setCursor(Qt::PointingHandCursor);
    lotwDownloadBadge->setToolTip(QStringLiteral("Open the LoTW login page"));
    lotwDownloadResult = resultLabel(lotwDownloadPage, "lbLoTWDownload", 226, 4, 222, 20);
    // initialSinceDate is not defined in this file, and the eQSL since-date picker uses it too.
    lotwSince = datePicker(lotwDownloadPage, "DateTimePickerLoTW", initialSinceDate, 226, 30, 108);
    copyGrid = checkBox(lotwDownloadPage, "cbUpdateloc", QStringLiteral("Update QTH locator"), 226,
                        60, 124);
    copyState =
        checkBox(lotwDownloadPage, "cbUpdatestate", QStringLiteral("Update State"), 226, 82, 124);
    copyIota =
        checkBox(lotwDownloadPage, "cbUpdateIOTA", QStringLiteral("Update IOTA"), 226, 104, 124);
    copyCounty = checkBox(lotwDownloadPage, "cbCNTY", QStringLiteral("CNTY-->"), 226, 126, 124);
    countyField = editableList(lotwDownloadPage, "cmbCNTY", QStringLiteral("cmbCNTY"),
                               {QStringLiteral("State1"), QStringLiteral("State2"),
                                QStringLiteral("State3"), QStringLiteral("State4")},
                               226, 148, 108);
    // The bevel at 352 splits the page: the copy options are on the left and the interval controls
    // on the right, from 358.
    lotwIntervalBevel = verticalBevel(lotwDownloadPage, "Bevel1", 352, 30, 140);
    lotwInterval =
        checkBox(lotwDownloadPage, "cbLoadfromDate", QStringLiteral("Interval Date"), 358, 32, 90);
    lotwStartLabel = label(lotwDownloadPage, "Label5", QStringLiteral("Start Date"), 358, 58, 90);
    lotwIntervalStart =
        datePicker(lotwDownloadPage, "DateTimePicker1", initialIntervalDate, 358, 74, 90);
    lotwEndLabel = label(lotwDownloadPage, "Label6", QStringLiteral("End Date"), 358, 104, 90);
    lotwIntervalEnd =
        datePicker(lotwDownloadPage, "DateTimePicker2", initialIntervalDate, 358, 120, 90);
    // Only the interval check box and its bevel show at first. The start and end dates stay hidden
    // until something shows them.
    for (QWidget* interval : std::initializer_list<QWidget*>{lotwStartLabel, lotwIntervalStart,
                                                             lotwEndLabel, lotwIntervalEnd})
        interval->setVisible(false);
    // Under the badge: the right column holds the mode-group setting at its foot.
    lotwDownloadPreview = checkBox(lotwDownloadPage, "cbPreviewLoTW",
                                   QStringLiteral("Preview changes first"), 10, 180, 210);
}

void MainWindow::createEqslTab() {
    eqslDownloadPage = new QWidget;
    eqslDownloadPage->setObjectName(QStringLiteral("TabSheet3"));
    tabs->addTab(eqslDownloadPage, QStringLiteral("eQSL Download"));

    eqslBadge =
        place(new ServiceBadge(QStringLiteral("eQSL"), QStringLiteral("Electronic QSL cards"),
                               QColor(0xc2, 0x5a, 0x12), eqslDownloadPage),
              "Image4", 14, 6, 220, 105);
    eqslBadge->setCursor(Qt::PointingHandCursor);
    eqslBadge->setToolTip(QStringLiteral("Open the eQSL login page"));
    eqslResult = resultLabel(eqslDownloadPage, "lbeQSL", 20, 114, 410, 20);
    // The result line runs almost the full width of the page, so it is centred under the badge.
    eqslResult->setAlignment(Qt::AlignCenter);
    eqslSince = datePicker(eqslDownloadPage, "DateTimePickereQSL", initialSinceDate, 50, 142, 110);
    ignoreListButton = place(new QPushButton(QStringLiteral("Ignore Callsign"), eqslDownloadPage),
                             "btnIgnoreList", 50, 174, 110, 25);
    // The bevel at 200 divides the since-date and ignore list on the left from the interval
    // controls on the right.
    eqslIntervalBevel = verticalBevel(eqslDownloadPage, "Bevel2", 200, 140, 74);
    eqslInterval =
        checkBox(eqslDownloadPage, "cbInterval", QStringLiteral("Interval Date"), 222, 142, 150);
    eqslStartLabel = label(eqslDownloadPage, "Label7", QStringLiteral("Start Date"), 222, 168, 70);
    eqslIntervalStart =
        datePicker(eqslDownloadPage, "DateTimePicker3", initialIntervalDate, 296, 165, 110);
    eqslEndLabel = label(eqslDownloadPage, "Label8", QStringLiteral("End Date"), 222, 194, 70);
    eqslIntervalEnd =
        datePicker(eqslDownloadPage, "DateTimePicker4", initialIntervalDate, 296, 191, 110);
    // As on the LoTW tab, the start and end date controls start hidden.
    for (QWidget* interval : std::initializer_list<QWidget*>{eqslStartLabel, eqslIntervalStart,
                                                             eqslEndLabel, eqslIntervalEnd})
        interval->setVisible(false);
    eqslPreview = checkBox(eqslDownloadPage, "cbPreviewEQSL",
                           QStringLiteral("Preview changes first"), 50, 202, 150);
}

void MainWindow::createClubLogTab() {
    clubLogPage = new QWidget;
    clubLogPage->setObjectName(QStringLiteral("TabSheet4"));
    tabs->addTab(clubLogPage, QStringLiteral("Clublog settings"));

    clubLogBadge = place(new ServiceBadge(QStringLiteral("Club Log"), QStringLiteral("Log upload"),
                                          QColor(0x1e, 0x7a, 0x3c), clubLogPage),
                         "Image2", 42, 4, 367, 110);
    clubLogEmailLabel =
        label(clubLogPage, "lbEmail", QStringLiteral("EMail for Clublog:"), 30, 120, 120, 18);
    clubLogEmail = accountEdit(clubLogPage, "clublogemail", 155, 118);
    clubLogCallsignLabel =
        label(clubLogPage, "Label3", QStringLiteral("Your Callsign:"), 30, 144, 120, 18);
    clubLogCallsign = accountEdit(clubLogPage, "callsign", 155, 142);
    clubLogPasswordLabel =
        label(clubLogPage, "Label4", QStringLiteral("Clublog password:"), 30, 168, 120, 18);
    clubLogPassword = accountEdit(clubLogPage, "password", 155, 166);
    clubLogPassword->setEchoMode(QLineEdit::Password);
    // The mask character is "*", whatever the style would use.
    clubLogPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // This is an 18-pixel box with no text. It sits at 362, just right of the password field,
    // which ends at 155 + 200 = 355.
    showClubLogPassword = checkBox(clubLogPage, "CheckBox1", QString(), 362, 167, 18);
    showClubLogPassword->setToolTip(QStringLiteral("Show the password"));
    // The check box spans 30 to 250, so the Upload ADIF button at 300 sits to its right on roughly
    // the same row.
    clubLogWithLotw = checkBox(clubLogPage, "cbClublog",
                               QStringLiteral("Upload to Clublog with LoTW"), 30, 196, 220);
    uploadAdifButton = place(new QPushButton(QStringLiteral("Upload ADIF"), clubLogPage), "btnADIF",
                             300, 191, 110, 25);
}

} // namespace qslsync
