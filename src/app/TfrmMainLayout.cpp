// The main window's controls, placed as the window has always shown them: the window has a
// fixed size, so every control has a fixed place.
#include "ServiceBadge.h"
#include "TfrmMain.h"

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

// Gives the control its object name and a fixed geometry in its parent's coordinates, and returns
// the same pointer with its own type so that each helper below can go on setting up the result.
template <class Control>
Control* place(Control* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
    return control;
}

// A label is one line high (16) unless the caller passes more, as Label1 does with 32 so that its
// wrapped text gets two lines.
QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
              int height = 16) {
    return place(new QLabel(text, parent), name, left, top, width, height);
}

// Check boxes are 18 high and only the width varies; CheckBox1 passes 18 so that it shows the box
// alone.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, int left, int top,
                    int width) {
    return place(new QCheckBox(text, parent), name, left, top, width, 18);
}

// The display format is fixed, so the dates read the same whatever the system locale; the calendar
// drops down from the field.
QDateEdit* datePicker(QWidget* parent, const char* name, const QDate& date, int left, int top,
                      int width) {
    auto* picker = place(new QDateEdit(date, parent), name, left, top, width, 22);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

// A result line: red, bold, 10 pt. The style sheet may give a lighter red.
QLabel* resultLabel(QWidget* parent, const char* name, int left, int top, int width, int height) {
    // The label starts empty and wraps, so a long message fills the height the caller gives it,
    // for example 46 for lbLoTW.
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
QComboBox* editableList(QWidget* parent, const char* name, const QString& text,
                        const QStringList& items, int left, int top, int width) {
    // NoInsert keeps text the user types out of the item list.
    auto* list = place(new QComboBox(parent), name, left, top, width, 22);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(items);
    // The edit text is set after addItems because filling an empty combo box makes its first item
    // current and shows it; cmbCNTY therefore shows "cmbCNTY" rather than "State1".
    list->setEditText(text);
    return list;
}

QFrame* verticalBevel(QWidget* parent, const char* name, int left, int top, int height) {
    auto* bevel = place(new QFrame(parent), name, left, top, 3, height);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    return bevel;
}

QLineEdit* accountEdit(QWidget* parent, const char* name, int left, int top) {
    // The three account fields share the same 200 by 21 size, a 10 pt font and centred text, so
    // only their place differs.
    auto* edit = place(new QLineEdit(parent), name, left, top, 200, 21);
    QFont font = edit->font();
    font.setPointSize(10);
    edit->setFont(font);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

// The start values of the date pickers: kSinceDate for the single pickers on the LoTW Download and
// eQSL tabs, and kIntervalDate for both the start and end picker of each interval.
const QDate kSinceDate(2023, 1, 13);
const QDate kIntervalDate(2023, 1, 26);

} // namespace

void TfrmMain::createControls() {
    // The tab widget must exist before the create*Tab calls, because each of them adds its page to
    // it; the tabs appear in call order. Its 248 height is where the bottom panel begins, and 248
    // + 87 gives 335 for the whole client area.
    RzPageControl1 = place(new QTabWidget(this), "RzPageControl1", 0, 0, 457, 248);
    RzPageControl1->setDocumentMode(false);
    createLotwUploadTab();
    createLotwDownloadTab();
    createEqslTab();
    createClubLogTab();
    createBottomPanel();

    // A one-second timer with its parent set so it is deleted with the window; it is neither
    // started nor connected here.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
}

void TfrmMain::createBottomPanel() {
    RzPanel1 = place(new QFrame(this), "RzPanel1", 0, 248, 457, 87);
    RzPanel1->setFrameShape(QFrame::StyledPanel);
    // Without auto fill the panel would not paint the silver Window colour that its palette sets.
    RzPanel1->setAutoFillBackground(true);
    QPalette silver = RzPanel1->palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    silver.setColor(QPalette::WindowText, Qt::black);
    RzPanel1->setPalette(silver);

    ProgressBar = place(new QProgressBar(RzPanel1), "ProgressBar", 15, 5, 418, 25);
    // With the range 0 to 100 and the "%p%" format the bar shows the percentage as text, for
    // example "42%" at value 42.
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(true);
    ProgressBar->setFormat(QStringLiteral("%p%"));
    ProgressBar->setAlignment(Qt::AlignCenter);

    btnAction =
        place(new QPushButton(QStringLiteral("Action"), RzPanel1), "btnAction", 137, 35, 160, 28);

    // The status bar sits inside the panel rather than being the window's own status bar, and has
    // no size grip because the window keeps a fixed size.
    StatusBar = place(new QStatusBar(RzPanel1), "StatusBar", 2, 66, 453, 19);
    StatusBar->setSizeGripEnabled(false);
    StatusText = new QLabel(StatusBar);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setAlignment(Qt::AlignCenter);
    // Stretch 1 lets the centred label take the whole width of the bar.
    StatusBar->addWidget(StatusText, 1);
}

void TfrmMain::createLotwUploadTab() {
    // The page is created without a parent; addTab reparents it to the tab widget, which then owns
    // and deletes it.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    RzPageControl1->addTab(TabSheet1, QStringLiteral("LoTW Upload"));

    Image1 = place(new ServiceBadge(QStringLiteral("LoTW"), QStringLiteral("Logbook of The World"),
                                    QColor(0x1f, 0x4e, 0x9c), TabSheet1),
                   "Image1", 6, 8, 214, 198);
    // The pointing cursor and tooltip are set here; no click is connected in this method.
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(QStringLiteral("Open the LoTW login page"));
    Label1 =
        label(TabSheet1, "Label1", QStringLiteral("The path to tqsl.exe is written in Morvex_Log:"),
              232, 10, 212, 32);
    Label1->setWordWrap(true);
    // The path field's font is the default one made bold.
    edTrustedQSLPatch = place(new QLineEdit(TabSheet1), "edTrustedQSLPatch", 232, 44, 212, 22);
    QFont bold = edTrustedQSLPatch->font();
    bold.setBold(true);
    edTrustedQSLPatch->setFont(bold);
    Label2 = label(TabSheet1, "Label2", QStringLiteral("Location name:"), 232, 78, 212);
    // The list starts with no items and its own name as its text.
    edLocation =
        editableList(TabSheet1, "edLocation", QStringLiteral("edLocation"), {}, 232, 96, 212);
    cbKeep = checkBox(TabSheet1, "cbKeep", QStringLiteral("Save adi and tq8 files"), 232, 130, 212);
    // The result line fills the rest of the right column below the check box.
    lbLoTW = resultLabel(TabSheet1, "lbLoTW", 232, 158, 212, 46);
}

void TfrmMain::createLotwDownloadTab() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    RzPageControl1->addTab(TabSheet2, QStringLiteral("LoTW Download"));

    Image3 = place(new ServiceBadge(QStringLiteral("LoTW"), QStringLiteral("Logbook of The World"),
                                    QColor(0x1f, 0x4e, 0x9c), TabSheet2),
                   "Image3", 6, 8, 214, 198);
    Image3->setCursor(Qt::PointingHandCursor);
    Image3->setToolTip(QStringLiteral("Open the LoTW login page"));
    // On this tab the result line is a single row at the top of the right column, above the date
    // picker.
    lbLoTWDownload = resultLabel(TabSheet2, "lbLoTWDownload", 226, 4, 222, 20);
    DateTimePickerLoTW = datePicker(TabSheet2, "DateTimePickerLoTW", kSinceDate, 226, 30, 108);
    cbUpdateloc =
        checkBox(TabSheet2, "cbUpdateloc", QStringLiteral("Update QTH locator"), 226, 60, 124);
    cbUpdatestate =
        checkBox(TabSheet2, "cbUpdatestate", QStringLiteral("Update State"), 226, 82, 124);
    cbUpdateIOTA =
        checkBox(TabSheet2, "cbUpdateIOTA", QStringLiteral("Update IOTA"), 226, 104, 124);
    cbCNTY = checkBox(TabSheet2, "cbCNTY", QStringLiteral("CNTY-->"), 226, 126, 124);
    cmbCNTY = editableList(TabSheet2, "cmbCNTY", QStringLiteral("cmbCNTY"),
                           {QStringLiteral("State1"), QStringLiteral("State2"),
                            QStringLiteral("State3"), QStringLiteral("State4")},
                           226, 148, 108);
    // The bevel at x 352 divides the check-box column (from 226) from the interval column (from
    // 358).
    Bevel1 = verticalBevel(TabSheet2, "Bevel1", 352, 30, 140);
    cbLoadfromDate =
        checkBox(TabSheet2, "cbLoadfromDate", QStringLiteral("Interval Date"), 358, 32, 90);
    Label5 = label(TabSheet2, "Label5", QStringLiteral("Start Date"), 358, 58, 90);
    DateTimePicker1 = datePicker(TabSheet2, "DateTimePicker1", kIntervalDate, 358, 74, 90);
    Label6 = label(TabSheet2, "Label6", QStringLiteral("End Date"), 358, 104, 90);
    DateTimePicker2 = datePicker(TabSheet2, "DateTimePicker2", kIntervalDate, 358, 120, 90);
    // The interval labels and pickers start hidden, so the column shows only its check box until
    // they are made visible.
    for (QWidget* interval :
         std::initializer_list<QWidget*>{Label5, DateTimePicker1, Label6, DateTimePicker2})
        interval->setVisible(false);
}

void TfrmMain::createEqslTab() {
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    RzPageControl1->addTab(TabSheet3, QStringLiteral("eQSL Download"));

    Image4 = place(new ServiceBadge(QStringLiteral("eQSL"), QStringLiteral("Electronic QSL cards"),
                                    QColor(0xc2, 0x5a, 0x12), TabSheet3),
                   "Image4", 38, 6, 374, 105);
    Image4->setCursor(Qt::PointingHandCursor);
    Image4->setToolTip(QStringLiteral("Open the eQSL login page"));
    // The eQSL result line spans almost the whole tab and is centred below the wide badge.
    lbeQSL = resultLabel(TabSheet3, "lbeQSL", 20, 114, 410, 20);
    lbeQSL->setAlignment(Qt::AlignCenter);
    DateTimePickereQSL = datePicker(TabSheet3, "DateTimePickereQSL", kSinceDate, 50, 142, 110);
    btnIgnoreList = place(new QPushButton(QStringLiteral("Ignore Callsign"), TabSheet3),
                          "btnIgnoreList", 50, 174, 110, 25);
    Bevel2 = verticalBevel(TabSheet3, "Bevel2", 200, 140, 74);
    cbInterval = checkBox(TabSheet3, "cbInterval", QStringLiteral("Interval Date"), 222, 142, 150);
    Label7 = label(TabSheet3, "Label7", QStringLiteral("Start Date"), 222, 168, 70);
    // Unlike the LoTW Download tab, the pickers sit to the right of their labels (x 296) rather
    // than under them.
    DateTimePicker3 = datePicker(TabSheet3, "DateTimePicker3", kIntervalDate, 296, 165, 110);
    Label8 = label(TabSheet3, "Label8", QStringLiteral("End Date"), 222, 194, 70);
    DateTimePicker4 = datePicker(TabSheet3, "DateTimePicker4", kIntervalDate, 296, 191, 110);
    for (QWidget* interval :
         std::initializer_list<QWidget*>{Label7, DateTimePicker3, Label8, DateTimePicker4})
        interval->setVisible(false);
}

void TfrmMain::createClubLogTab() {
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    RzPageControl1->addTab(TabSheet4, QStringLiteral("Clublog settings"));

    // This badge gets no pointing cursor or tooltip, unlike the badges of the other three tabs.
    Image2 = place(new ServiceBadge(QStringLiteral("Club Log"), QStringLiteral("Log upload"),
                                    QColor(0x1e, 0x7a, 0x3c), TabSheet4),
                   "Image2", 42, 4, 367, 110);
    lbEmail = label(TabSheet4, "lbEmail", QStringLiteral("EMail for Clublog:"), 30, 120, 120, 18);
    // The account fields start at x 155 and are stacked 24 pixels apart (118, 142, 166), each
    // level with its label.
    clublogemail = accountEdit(TabSheet4, "clublogemail", 155, 118);
    Label3 = label(TabSheet4, "Label3", QStringLiteral("Your Callsign:"), 30, 144, 120, 18);
    callsign = accountEdit(TabSheet4, "callsign", 155, 142);
    Label4 = label(TabSheet4, "Label4", QStringLiteral("Clublog password:"), 30, 168, 120, 18);
    password = accountEdit(TabSheet4, "password", 155, 166);
    password->setEchoMode(QLineEdit::Password);
    // The mask character is "*", whatever the style would use.
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // With no text and a width of 18 only the box shows, placed just right of the password field,
    // which ends at 155 + 200 = 355.
    CheckBox1 = checkBox(TabSheet4, "CheckBox1", QString(), 362, 167, 18);
    CheckBox1->setToolTip(QStringLiteral("Show the password"));
    cbClublog = checkBox(TabSheet4, "cbClublog", QStringLiteral("Upload to Clublog with LoTW"), 30,
                         196, 220);
    btnADIF = place(new QPushButton(QStringLiteral("Upload ADIF"), TabSheet4), "btnADIF", 300, 191,
                    110, 25);
}

} // namespace qslsync
