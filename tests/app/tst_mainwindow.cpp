/*
 * Drives the main window through its named widgets under Qt Test, with each outside dependency
 * swapped through a seam. init puts in an in-memory credential store, scripted host-logger
 * windows, a message-box presenter that records into shown_ and a URL opener that records into
 * opened_; cleanup restores them and then drops the TestProfile. Each test opens a fresh
 * MainWindow on config_, acts on controls found by Control<>, and checks the controls, config_,
 * the bytes of lotw.ini, or the recorded boxes and addresses. Workflow runners, file choosers and
 * text editors are swapped per test by SeamGuard objects, which restore them when the test
 * function returns.
 */
#include "Controls.h"
#include "LogFile.h"
#include "MemoryCredentialStore.h"
#include "SeamGuard.h"
#include "TestHostWindows.h"
#include "TestProfile.h"
#include "app/AppStyle.h"
#include "app/ClubLogInfoWindow.h"
#include "app/ErrorBox.h"
#include "app/MainWindow.h"
#include "app/ServiceBadge.h"
#include "core/AppPaths.h"
#include "core/Error.h"
#include "core/TextEditor.h"
#include "hostlog/HostWindows.h"
#include "services/WorkflowContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace qslsync;

// Lets ResultLabel be a QTest column, so resultLineFitsItsLabel can take it with QFETCH.
Q_DECLARE_METATYPE(qslsync::ResultLabel)

namespace {

// One recorded message box, in the order the presenter was called; errors() keeps only the texts
// of those with the Error icon.
struct Shown {
    MessageIcon icon;
    QString text;
};

// The lines of one section of an ini text, without the header.
QStringList sectionLines(const QString& text, const QString& section) {
    QStringList lines;
    bool inside = false;
    // SkipEmptyParts drops blank lines, so the blank separator before a header is never returned.
    // Example: "[A]\nx=1\n\n[B]\ny=2" with section "B" gives {"y=2"}.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('['))) {
            // Only an exact "[name]" line turns collection on, and any other header turns it off.
            // A header followed by "\r" or spaces would not match, so callers pass text written
            // with "\n" endings.
            inside = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        if (inside)
            lines << line;
    }
    return lines;
}

} // namespace

// Qt Test runs init before each private slot and cleanup after it, so every test starts with a new
// profile, an empty store, no host selection and no recorded boxes or addresses.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstRunShowsInitialState();
    void creationErrorIsShownAndWindowOpens();
    void buttonFollowsTab();
    void intervalAndPasswordToggles();
    void stateRoundTrip();
    void stateFileEncodings_data();
    void stateFileEncodings();
    void storedPosition_data();
    void storedPosition();
    void unreadableValuesAreSkipped();
    void stateFileProblemShownOnce_data();
    void stateFileProblemShownOnce();
    void passwordMovesIntoStore();
    void passwordWithoutStoreLivesForTheRun();
    void timerAdoption_data();
    void timerAdoption();
    void timerErrorShownOnce();
    void noAdoptionDuringRun();
    void workflowErrorIsShownAndWindowStaysUsable();
    void runEndsWhateverItThrows_data();
    void runEndsWhateverItThrows();
    void ignoreListOpensInEditor();
    void loginPages();
    void malformedServiceAddressIsReported();
    void clubLogInfoWindow();
    void resultLineFitsItsLabel_data();
    void resultLineFitsItsLabel();
    void screenshots();

private:
    // Creates and shows a window on config_, so whatever the window fills in during creation lands
    // in the test's config_. Tests that read lotw.ini afterwards close the window and let it go
    // out of scope first.
    std::unique_ptr<MainWindow> openWindow();
    // The file name is appended with no separator, so programFolder() must already end with one.
    QString iniFile() const { return profile_->programFolder() + QStringLiteral("lotw.ini"); }
    void writeIni(const QByteArray& text);
    QString iniText() const;
    QByteArray iniBytes() const;
    void clickTab(MainWindow& window, int index);
    QStringList errors() const;

    // Held by pointer so that init can build a new profile for each test and cleanup can drop it
    // only after the seams are restored.
    std::unique_ptr<TestProfile> profile_;
    HostConfig config_;
    MemoryCredentialStore store_;
    // Its selector stands for the log chosen in the host logger's window; init resets it, so a
    // test with no selection reads nothing.
    TestHostWindows hostWindows_;
    SeamGuards seams_;
    // Filled by the presenter seam installed in init. Tests check that it is empty, or count its
    // Error entries through errors().
    QList<Shown> shown_;
    // Every address the window asks to open, in order; nothing is really opened.
    QList<QUrl> opened_;
};

// Runs once, before any window exists. If the style sheet cannot be applied from the resources,
// the whole test case fails here.
void TestMainWindow::initTestCase() {
    QVERIFY2(ApplyCyanNight(*qApp), "the Cyan Night style sheet is missing from the resources");
}

void TestMainWindow::init() {
    // A new profile for each test. The second argument is the trusted-QSL path that
    // firstRunShowsInitialState expects to find in edTrustedQSLPatch.
    profile_ = std::make_unique<TestProfile>(10, QStringLiteral("/opt/tqsl/bin/tqsl"));
    config_ = HostConfig();
    store_ = MemoryCredentialStore();
    hostWindows_.selector.reset();
    shown_.clear();
    opened_.clear();
    // The store and the host windows were reset above, before the seams point at them, so no state
    // from the last test is seen through the seams.
    seams_.replace(CredentialStore::setCurrent, &store_);
    seams_.replace(HostWindows::setCurrent, &hostWindows_);
    seams_.replace(SetMessageBoxPresenter, [this](MessageIcon icon, const QString& text) {
        shown_.append({icon, text});
    });
    seams_.replace(MainWindow::setUrlOpener, [this](const QUrl& url) { opened_.append(url); });
}

// Seams are restored before the profile goes, so no replaced program folder or store is still in
// place while the profile's files are removed.
void TestMainWindow::cleanup() {
    seams_.restore();
    profile_.reset();
}

std::unique_ptr<MainWindow> TestMainWindow::openWindow() {
    auto window = std::make_unique<MainWindow>(config_);
    window->show();
    return window;
}

// QVERIFY only leaves this helper when it fails. Qt Test still records the failure, but the
// calling test goes on running.
void TestMainWindow::writeIni(const QByteArray& text) {
    QFile file(iniFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Decodes the file as UTF-8 and yields an empty string when it cannot be opened. Tests on files in
// another code page use iniBytes instead.
QString TestMainWindow::iniText() const {
    QFile file(iniFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray TestMainWindow::iniBytes() const {
    QFile file(iniFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Clicks the centre of the tab, so the change goes through the tab bar's mouse handling as a
// user's would; stateRoundTrip sets the index directly instead.
void TestMainWindow::clickTab(MainWindow& window, int index) {
    QTabBar* bar = Control<QTabWidget>(window, "RzPageControl1")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Warning and information boxes are left out, so a test that expects "no errors" still allows
// those.
QStringList TestMainWindow::errors() const {
    QStringList texts;
    for (const Shown& box : shown_)
        if (box.icon == MessageIcon::Error)
            texts << box.text;
    return texts;
}

void TestMainWindow::firstRunShowsInitialState() {
    auto window = openWindow();
    // On failure, the message lists every error text so the cause is visible.
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(QLatin1Char('\n'))));

    // The window itself.
    QCOMPARE(window->objectName(), QStringLiteral("frmMain"));
    // The window keeps this exact size; storedPosition checks that a stored position does not
    // change it either.
    QCOMPARE(window->size(), QSize(457, 335));
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Tahoma where it is installed, else a stand-in that is installed.
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        QCOMPARE(window->font().family(), QStringLiteral("Tahoma"));
    // QFontInfo reports the font that was actually resolved. Matching the requested family means
    // the family in use is installed, Tahoma or not.
    QCOMPARE(QFontInfo(window->font()).family(), window->font().family());
    QCOMPARE(window->font().pointSize(), 8);
    QVERIFY(Control<QTimer>(*window, "Timer")->isActive());
    // One tick a second; noAdoptionDuringRun waits 1300 ms so that at least one real tick falls
    // inside a run.
    QCOMPARE(Control<QTimer>(*window, "Timer")->interval(), 1000);
    QCOMPARE(Control<QLabel>(*window, "StatusText")->text(),
             QStringLiteral("QSL Sync " QSLSYNC_VERSION));

    // What creation filled in from the host logger's profile.
    QCOMPARE(window->windowTitle(), QStringLiteral("Main"));
    // The QSO table name comes from the profile's database during creation;
    // creationErrorIsShownAndWindowOpens shows it staying empty when that step fails.
    QCOMPARE(config_.log.qsoTable, QStringLiteral("Log_Main"));
    QCOMPARE(Control<QLineEdit>(*window, "edTrustedQSLPatch")->text(),
             QStringLiteral("/opt/tqsl/bin/tqsl"));
    QCOMPARE(Control<QComboBox>(*window, "edLocation")->count(), 2);
    QCOMPARE(Control<QComboBox>(*window, "edLocation")->itemText(0), QStringLiteral("Home"));
    QCOMPARE(Control<QComboBox>(*window, "edLocation")->itemText(1), QStringLiteral("Portable"));
    // Both pickers start at the date that creation reads for this profile.
    QCOMPARE(Control<QDateEdit>(*window, "DateTimePickerLoTW")->date(), QDate(2025, 1, 1));
    QCOMPARE(Control<QDateEdit>(*window, "DateTimePickereQSL")->date(), QDate(2025, 1, 1));

    // The initial state of the controls.
    QCOMPARE(Control<QTabWidget>(*window, "RzPageControl1")->currentWidget()->objectName(),
             QStringLiteral("TabSheet1"));
    QCOMPARE(Control<QTabWidget>(*window, "RzPageControl1")->tabText(0),
             QStringLiteral("LoTW Upload"));
    QCOMPARE(Control<QTabWidget>(*window, "RzPageControl1")->tabText(3),
             QStringLiteral("Clublog settings"));
    QCOMPARE(Control<QPushButton>(*window, "btnAction")->text(), QStringLiteral("Upload report"));
    QVERIFY(Control<QPushButton>(*window, "btnAction")->isEnabled());
    // With no stored state, each editable combo box shows its own object name as its text.
    QCOMPARE(Control<QComboBox>(*window, "edLocation")->currentText(),
             QStringLiteral("edLocation"));
    QCOMPARE(Control<QComboBox>(*window, "cmbCNTY")->currentText(), QStringLiteral("cmbCNTY"));
    QCOMPARE(Control<QComboBox>(*window, "cmbCNTY")->count(), 4);
    for (QCheckBox* box :
         {Control<QCheckBox>(*window, "cbKeep"), Control<QCheckBox>(*window, "cbClublog"),
          Control<QCheckBox>(*window, "cbCNTY"), Control<QCheckBox>(*window, "cbUpdateIOTA"),
          Control<QCheckBox>(*window, "cbUpdateloc"), Control<QCheckBox>(*window, "cbUpdatestate"),
          Control<QCheckBox>(*window, "cbLoadfromDate"), Control<QCheckBox>(*window, "cbInterval"),
          Control<QCheckBox>(*window, "CheckBox1"), Control<QCheckBox>(*window, "cbModeGroupLoTW"),
          Control<QCheckBox>(*window, "cbModeGroupeQSL")})
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    for (QLineEdit* edit :
         {Control<QLineEdit>(*window, "clublogemail"), Control<QLineEdit>(*window, "callsign"),
          Control<QLineEdit>(*window, "password")})
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    QCOMPARE(Control<QLineEdit>(*window, "password")->echoMode(), QLineEdit::Password);
    QCOMPARE(Control<QProgressBar>(*window, "ProgressBar")->value(), 0);
    QCOMPARE(Control<QDateEdit>(*window, "DateTimePicker1")->date(), QDate(2023, 1, 26));
    // The LoTW and eQSL interval pickers stay hidden until their check boxes are ticked;
    // intervalAndPasswordToggles covers showing them.
    QVERIFY(!Control<QDateEdit>(*window, "DateTimePicker1")
                 ->isVisibleTo(Control<QWidget>(*window, "TabSheet2")));
    QVERIFY(!Control<QDateEdit>(*window, "DateTimePicker3")
                 ->isVisibleTo(Control<QWidget>(*window, "TabSheet3")));
}

void TestMainWindow::creationErrorIsShownAndWindowOpens() {
    // Without InstallPath the database cannot be found: the error box says so, and what was
    // loaded before that step is in the window.
    profile_->setRegistryValue(QStringLiteral("Morvex_Log3/InstallPath"), QVariant());
    auto window = openWindow();
    // Exactly one error box: the failure is reported once, and creation goes on to show the
    // window.
    QCOMPARE(errors().size(), 1);
    QVERIFY(window->isVisible());
    // These values are read before the failing step, so they are filled in even though creation
    // fails later.
    QCOMPARE(Control<QLineEdit>(*window, "edTrustedQSLPatch")->text(),
             QStringLiteral("/opt/tqsl/bin/tqsl"));
    QCOMPARE(Control<QComboBox>(*window, "edLocation")->count(), 2);
    // The table name is set only by the step that failed, so it stays empty.
    QVERIFY(config_.log.qsoTable.isEmpty());
    QCOMPARE(Control<QLabel>(*window, "StatusText")->text(),
             QStringLiteral("QSL Sync " QSLSYNC_VERSION));
}

void TestMainWindow::buttonFollowsTab() {
    // ActivePage holds a sheet name; "TabSheet4" is the fourth sheet, which is index 3 in the tab
    // widget.
    writeIni("[TfrmMain]\nRzPageControl1.ActivePage=TabSheet4\n");
    {
        auto window = openWindow();
        QCOMPARE(Control<QTabWidget>(*window, "RzPageControl1")->currentIndex(), 3);
        // On the fourth tab the action button and progress bar are disabled. When the window opens
        // on that tab, the button shows the neutral text "Action".
        QVERIFY(!Control<QPushButton>(*window, "btnAction")->isEnabled());
        QCOMPARE(Control<QPushButton>(*window, "btnAction")->text(), QStringLiteral("Action"));
        QVERIFY(!Control<QProgressBar>(*window, "ProgressBar")->isEnabled());
        window->close();
    }

    // An empty file starts the next window on the first tab, with the upload text on the button.
    writeIni("");
    auto window = openWindow();
    window->setProgress(40);
    clickTab(*window, 3);
    // On reaching the fourth tab the button keeps the text of the tab before it and is only
    // disabled.
    QCOMPARE(Control<QPushButton>(*window, "btnAction")->text(), QStringLiteral("Upload report"));
    QVERIFY(!Control<QPushButton>(*window, "btnAction")->isEnabled());
    QVERIFY(!Control<QProgressBar>(*window, "ProgressBar")->isEnabled());
    // Any tab change resets the progress bar to 0, even on a tab where it is disabled.
    QCOMPARE(Control<QProgressBar>(*window, "ProgressBar")->value(), 0);

    window->setProgress(55);
    clickTab(*window, 2);
    QCOMPARE(Control<QPushButton>(*window, "btnAction")->text(), QStringLiteral("Download report"));
    QVERIFY(Control<QPushButton>(*window, "btnAction")->isEnabled());
    // The third tab enables both again and shows the download text; the progress set at 55 is
    // still cleared.
    QVERIFY(Control<QProgressBar>(*window, "ProgressBar")->isEnabled());
    QCOMPARE(Control<QProgressBar>(*window, "ProgressBar")->value(), 0);

    clickTab(*window, 1);
    QCOMPARE(Control<QPushButton>(*window, "btnAction")->text(), QStringLiteral("Download report"));
    clickTab(*window, 0);
    QCOMPARE(Control<QPushButton>(*window, "btnAction")->text(), QStringLiteral("Upload report"));
}

void TestMainWindow::intervalAndPasswordToggles() {
    auto window = openWindow();
    // Ticking cbLoadfromDate shows only the LoTW pickers on TabSheet2; the eQSL pickers on
    // TabSheet3 stay hidden, since each box drives its own tab.
    Control<QCheckBox>(*window, "cbLoadfromDate")->click();
    for (QWidget* shown : std::initializer_list<QWidget*>{
             Control<QLabel>(*window, "Label5"), Control<QDateEdit>(*window, "DateTimePicker1"),
             Control<QLabel>(*window, "Label6"), Control<QDateEdit>(*window, "DateTimePicker2")})
        QVERIFY2(shown->isVisibleTo(Control<QWidget>(*window, "TabSheet2")),
                 qPrintable(shown->objectName()));
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             Control<QLabel>(*window, "Label7"), Control<QDateEdit>(*window, "DateTimePicker3"),
             Control<QLabel>(*window, "Label8"), Control<QDateEdit>(*window, "DateTimePicker4")})
        QVERIFY2(!hidden->isVisibleTo(Control<QWidget>(*window, "TabSheet3")),
                 qPrintable(hidden->objectName()));
    Control<QCheckBox>(*window, "cbLoadfromDate")->click();
    // Unticking hides them again.
    QVERIFY(!Control<QDateEdit>(*window, "DateTimePicker2")
                 ->isVisibleTo(Control<QWidget>(*window, "TabSheet2")));

    Control<QCheckBox>(*window, "cbInterval")->click();
    QVERIFY(Control<QDateEdit>(*window, "DateTimePicker4")
                ->isVisibleTo(Control<QWidget>(*window, "TabSheet3")));
    // downloadInputs reads the eQSL interval flag from cbInterval at the time of the call.
    QCOMPARE(window->downloadInputs(SinceDate::Eqsl).interval, true);

    // CheckBox1 switches the password between shown and masked in both directions.
    Control<QCheckBox>(*window, "CheckBox1")->click();
    QCOMPARE(Control<QLineEdit>(*window, "password")->echoMode(), QLineEdit::Normal);
    Control<QCheckBox>(*window, "CheckBox1")->click();
    QCOMPARE(Control<QLineEdit>(*window, "password")->echoMode(), QLineEdit::Password);
}

void TestMainWindow::stateRoundTrip() {
    // Other sections, [Services] above all, are left exactly as they are.
    writeIni("; kept\n[Services]\nLoTW=https://lotw.example.org:8443\n\n[TfrmClublog]\nLeft=5\n");
    // The comma, the "=" and the non-ASCII letter must come back as they were and be written
    // unquoted, as the expected line shows.
    const QString location = QStringLiteral("Home, QTH = Ölberg");
    {
        auto window = openWindow();
        Control<QComboBox>(*window, "edLocation")->setEditText(location);
        Control<QTabWidget>(*window, "RzPageControl1")->setCurrentIndex(2);
        Control<QLineEdit>(*window, "callsign")->setText(QStringLiteral("N0CALL/P"));
        Control<QCheckBox>(*window, "cbClublog")->setChecked(true);
        Control<QCheckBox>(*window, "cbKeep")->setChecked(true);
        // The spaces before and after are part of the value; they are written and read back
        // without trimming.
        Control<QLineEdit>(*window, "clublogemail")->setText(QStringLiteral(" op@example.org "));
        // Characters with meaning in ini files test that the password goes to the store and never
        // into the file.
        Control<QLineEdit>(*window, "password")->setText(QStringLiteral("pw;with=odd\\chars"));
        Control<QCheckBox>(*window, "cbCNTY")->setChecked(true);
        Control<QCheckBox>(*window, "cbUpdateIOTA")->setChecked(false);
        Control<QCheckBox>(*window, "cbUpdateloc")->setChecked(true);
        Control<QCheckBox>(*window, "cbUpdatestate")->setChecked(true);
        Control<QComboBox>(*window, "cmbCNTY")->setEditText(QStringLiteral("State3"));
        Control<QCheckBox>(*window, "cbPreviewLoTW")->setChecked(true);
        Control<QCheckBox>(*window, "cbPreviewEQSL")->setChecked(true);
        Control<QCheckBox>(*window, "cbModeGroupLoTW")->setChecked(true);
        window->close();
    }

    const QString text = iniText();
    QVERIFY(text.startsWith(QStringLiteral(
        "; kept\n[Services]\nLoTW=https://lotw.example.org:8443\n\n[TfrmClublog]\nLeft=5\n")));
    // Neither the secret nor any key named like "password" may show up, in any letter case.
    QVERIFY(!text.contains(QStringLiteral("pw;with")));
    QVERIFY(!text.contains(QStringLiteral("password"), Qt::CaseInsensitive));
    const QStringList lines = sectionLines(text, QStringLiteral("TfrmMain"));
    // 19 lines: the three position lines (Left, Top, PixelsPerInch), whose values depend on the
    // screen, followed by the 16 entries compared below.
    QCOMPARE(lines.size(), 19);
    QVERIFY(lines[0].startsWith(QStringLiteral("Left=")));
    QVERIFY(lines[1].startsWith(QStringLiteral("Top=")));
    QVERIFY(lines[2].startsWith(QStringLiteral("PixelsPerInch=")));
    // The entries are written in a fixed order, which the list below pins. Controls not touched
    // above, such as cbPreviewUpload, are still written with their current value.
    const QStringList entries = lines.mid(3);
    const QStringList expected = {
        QStringLiteral("edLocation.Text=Home, QTH = Ölberg"),
        QStringLiteral("RzPageControl1.ActivePage=TabSheet3"),
        QStringLiteral("callsign.Text=N0CALL/P"),
        QStringLiteral("cbClublog.Checked=True"),
        QStringLiteral("cbKeep.Checked=True"),
        QStringLiteral("clublogemail.Text= op@example.org "),
        QStringLiteral("cbCNTY.Checked=True"),
        QStringLiteral("cbUpdateIOTA.Checked=False"),
        QStringLiteral("cbUpdateloc.Checked=True"),
        QStringLiteral("cbUpdatestate.Checked=True"),
        QStringLiteral("cmbCNTY.Text=State3"),
        QStringLiteral("cbPreviewUpload.Checked=False"),
        QStringLiteral("cbPreviewLoTW.Checked=True"),
        QStringLiteral("cbPreviewEQSL.Checked=True"),
        QStringLiteral("cbModeGroupLoTW.Checked=True"),
        QStringLiteral("cbModeGroupeQSL.Checked=False"),
    };
    QCOMPARE(entries, expected);
    QCOMPARE(store_.secrets.value(QStringLiteral("Club Log password")),
             QStringLiteral("pw;with=odd\\chars"));

    // Reopening must restore every control, and with it the button text of the restored third tab.
    auto window = openWindow();
    QCOMPARE(Control<QComboBox>(*window, "edLocation")->currentText(), location);
    QCOMPARE(Control<QTabWidget>(*window, "RzPageControl1")->currentIndex(), 2);
    QCOMPARE(Control<QPushButton>(*window, "btnAction")->text(), QStringLiteral("Download report"));
    QCOMPARE(Control<QLineEdit>(*window, "callsign")->text(), QStringLiteral("N0CALL/P"));
    QVERIFY(Control<QCheckBox>(*window, "cbClublog")->isChecked());
    QVERIFY(Control<QCheckBox>(*window, "cbKeep")->isChecked());
    QCOMPARE(Control<QLineEdit>(*window, "clublogemail")->text(),
             QStringLiteral(" op@example.org "));
    QCOMPARE(Control<QLineEdit>(*window, "password")->text(), QStringLiteral("pw;with=odd\\chars"));
    QVERIFY(Control<QCheckBox>(*window, "cbCNTY")->isChecked());
    QVERIFY(!Control<QCheckBox>(*window, "cbUpdateIOTA")->isChecked());
    QVERIFY(Control<QCheckBox>(*window, "cbUpdateloc")->isChecked());
    QVERIFY(Control<QCheckBox>(*window, "cbUpdatestate")->isChecked());
    QCOMPARE(Control<QComboBox>(*window, "cmbCNTY")->currentText(), QStringLiteral("State3"));
    QVERIFY(!Control<QCheckBox>(*window, "cbPreviewUpload")->isChecked());
    QVERIFY(Control<QCheckBox>(*window, "cbPreviewLoTW")->isChecked());
    QVERIFY(Control<QCheckBox>(*window, "cbPreviewEQSL")->isChecked());
    // The mode-group setting is kept apart for each service: only the LoTW box was ticked.
    QVERIFY(window->downloadInputs(SinceDate::Lotw).matchWithinModeGroup);
    QVERIFY(!window->downloadInputs(SinceDate::Eqsl).matchWithinModeGroup);
}

void TestMainWindow::storedPosition_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<int>("dpiOffset");
    QTest::addColumn<bool>("applied");
    QTest::newRow("same dots per inch") << QStringLiteral("321") << 0 << true;
    // With a PixelsPerInch other than the screen's, the stored position is not applied.
    QTest::newRow("other dots per inch") << QStringLiteral("321") << 48 << false;
    // A Left that is not a number also keeps the window off the stored position, and it raises no
    // error box.
    QTest::newRow("unreadable corner") << QStringLiteral("3x1") << 0 << false;
}

void TestMainWindow::storedPosition() {
    QFETCH(QString, left);
    QFETCH(int, dpiOffset);
    QFETCH(bool, applied);
    // The screen's logical dots per inch, rounded as it is compared with the stored PixelsPerInch.
    const int screenDpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    writeIni(QStringLiteral("[TfrmMain]\nLeft=%1\nTop=123\nPixelsPerInch=%2\n")
                 .arg(left)
                 .arg(screenDpi + dpiOffset)
                 .toUtf8());
    auto window = openWindow();
    QCOMPARE(window->pos() == QPoint(321, 123), applied);
    // Whatever happens to the position, the size stays the same.
    QCOMPARE(window->size(), QSize(457, 335));
    QVERIFY(errors().isEmpty());
}

void TestMainWindow::unreadableValuesAreSkipped() {
    // Two unreadable values come before readable ones; those later entries must still be read.
    writeIni("[TfrmMain]\ncbKeep.Checked=maybe\nRzPageControl1.ActivePage=TabSheet9\n"
             "cbClublog.Checked=True\ncallsign.Text=DL1ABC\n");
    auto window = openWindow();
    // "maybe" is neither True nor False, so the box keeps its default.
    QVERIFY(!Control<QCheckBox>(*window, "cbKeep")->isChecked());
    // A sheet name that does not exist leaves the first tab active.
    QCOMPARE(Control<QTabWidget>(*window, "RzPageControl1")->currentIndex(), 0);
    QVERIFY(Control<QCheckBox>(*window, "cbClublog")->isChecked());
    QCOMPARE(Control<QLineEdit>(*window, "callsign")->text(), QStringLiteral("DL1ABC"));
    QVERIFY(errors().isEmpty());
}

void TestMainWindow::stateFileProblemShownOnce_data() {
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QString>("problem");
    // A folder where the file should be: it can be neither read nor written.
    QTest::newRow("unreadable lotw.ini") << true << "cannot be read";
    // A program folder that is a file: lotw.ini is missing and cannot be made.
    QTest::newRow("program folder that cannot be written") << false << "cannot be written";
}

void TestMainWindow::stateFileProblemShownOnce() {
    QFETCH(bool, unreadable);
    QFETCH(QString, problem);
    if (unreadable) {
        // mkpath creates a folder at the very path where lotw.ini should be.
        QVERIFY(QDir().mkpath(iniFile()));
    } else {
        const QString notAFolder = profile_->root() + QStringLiteral("/program-file");
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // cleanup restores this seam with the others, before the profile that holds the file is
        // dropped.
        seams_.replace(SetProgramFolder, notAFolder);
    }
    // The windows as the program makes them: the main window and the Club Log info window.
    {
        // Both windows take part, as each of them saves state on close. Even so, the whole session
        // may raise only one error box.
        auto window = std::make_unique<MainWindow>(config_);
        ClubLogInfoWindow info;
        window->setClubLogInfoWindow(&info);
        window->show();
        QVERIFY(window->isVisible());
        window->openClubLogInfo();
        // The info window is moved so that it has a position of its own to save.
        info.move(70, 90);
        window->closeClubLogInfo();
        // Closing succeeds even though the state cannot be saved.
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
    }
    // One box for the whole session, naming the file and the problem that the row expects.
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors()[0].contains(QStringLiteral("lotw.ini")) && errors()[0].contains(problem),
             qPrintable(errors()[0]));
}

void TestMainWindow::stateFileEncodings_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("typed"); // the location typed in the first run; empty: none
    QTest::addColumn<QString>("location");
    QTest::addColumn<QByteArray>("keptStart");
    QTest::addColumn<QByteArray>("keptEnd");
    QTest::addColumn<QByteArray>("locationLine");
    const QString zurich = QStringLiteral("Z\u00fcrich");
    // Written by an earlier installation in the ANSI code page: read as such, the other
    // sections kept byte for byte, and the file stays in its code page.
    QTest::newRow("ANSI") << QByteArray("; Z\xfcrich\r\n[Other]\r\nPlace=Z\xfcrich\r\n\r\n"
                                        "[TfrmMain]\r\nedLocation.Text=Z\xfcrich\r\n\r\n"
                                        "[Last]\r\nKey=\xe9t\xe9")
                          << QString() << zurich
                          << QByteArray("; Z\xfcrich\r\n[Other]\r\nPlace=Z\xfcrich\r\n\r\n"
                                        "[TfrmMain]\r\n")
                          << QByteArray("\r\n\r\n[Last]\r\nKey=\xe9t\xe9")
                          << QByteArray("\r\nedLocation.Text=Z\xfcrich\r\n");
    // A location the code page cannot hold turns the file into UTF-8, with the same text.
    const QString moscow = QStringLiteral("\u041c\u043e\u0441\u043a\u0432\u0430");
    // No [TfrmMain] section exists here, so it is added after the other one. The empty keptEnd
    // puts no condition on the end, and the expected start shows the other section rewritten in
    // UTF-8 as well.
    QTest::newRow("ANSI, and a location it cannot hold")
        << QByteArray("[Other]\r\nPlace=Z\xfcrich\r\n") << moscow << moscow
        << QByteArray("[Other]\r\nPlace=Z\xc3\xbcrich\r\n\r\n[TfrmMain]\r\n") << QByteArray()
        << "\r\nedLocation.Text=" + moscow.toUtf8() + "\r\n";
    // A byte-order mark is no text: the first section header is found behind it.
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xef\xbb\xbf[TfrmMain]\nedLocation.Text=Z\xc3\xbcrich\n\n[Other]\n"
                      "Place=Z\xc3\xbcrich\n")
        << QString() << zurich << QByteArray("\xef\xbb\xbf[TfrmMain]\n")
        << QByteArray("\n\n[Other]\nPlace=Z\xc3\xbcrich\n")
        << QByteArray("\nedLocation.Text=Z\xc3\xbcrich\n");
}

void TestMainWindow::stateFileEncodings() {
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(QString, location);
    QFETCH(QByteArray, keptStart);
    QFETCH(QByteArray, keptEnd);
    QFETCH(QByteArray, locationLine);
    writeIni(file);
    // Run 0 reads the file (typing a location if the row has one) and saves it. Run 1 reads back
    // what run 0 wrote. After each run the kept parts, the location line and a single [TfrmMain]
    // header are checked.
    for (int run = 0; run < 2; ++run) {
        auto window = openWindow();
        // Only the first run types. The second run must get the same location back from the file
        // it saved.
        if (run == 0 && !typed.isEmpty())
            Control<QComboBox>(*window, "edLocation")->setEditText(typed);
        QCOMPARE(Control<QComboBox>(*window, "edLocation")->currentText(), location);
        window->close();
        const QByteArray bytes = iniBytes();
        QVERIFY2(bytes.startsWith(keptStart), bytes.constData());
        QVERIFY2(bytes.endsWith(keptEnd), bytes.constData());
        QVERIFY2(bytes.contains(locationLine), bytes.constData());
        // Saving must replace the existing section, not add a second one.
        QCOMPARE(bytes.count("[TfrmMain]"), 1);
    }
    QVERIFY(errors().isEmpty());
}

void TestMainWindow::passwordMovesIntoStore() {
    writeIni("[Services]\nClubLog=https://clublog.example.org\n\n"
             "[TfrmMain]\ncallsign.Text=DL1ABC\npassword.Text=s3cr&t pass\ncbKeep.Checked=True\n");
    {
        auto window = openWindow();
        QCOMPARE(Control<QLineEdit>(*window, "password")->text(), QStringLiteral("s3cr&t pass"));
        // The password from the file is put into the store while the window is being created.
        QCOMPARE(store_.secrets.value(QStringLiteral("Club Log password")),
                 QStringLiteral("s3cr&t pass"));
        // Out of the file at once, the other entries kept.
        QVERIFY(!iniText().contains(QStringLiteral("s3cr&t")));
        // The file is rewritten during creation, without the password line; the other entries keep
        // their order.
        QCOMPARE(sectionLines(iniText(), QStringLiteral("TfrmMain")),
                 QStringList({QStringLiteral("callsign.Text=DL1ABC"),
                              QStringLiteral("cbKeep.Checked=True")}));
        // With a store that works, the status bar has nothing to say about the password.
        QVERIFY(Control<QStatusBar>(*window, "StatusBar")->currentMessage().isEmpty());
        Control<QLineEdit>(*window, "password")->setText(QStringLiteral("changed"));
        window->close();
    }
    QVERIFY(!iniText().contains(QStringLiteral("changed")));
    QVERIFY(!iniText().contains(QStringLiteral("password"), Qt::CaseInsensitive));
    QVERIFY(
        iniText().startsWith(QStringLiteral("[Services]\nClubLog=https://clublog.example.org\n")));
    // The changed password goes to the store when the window closes, and the file gets nothing of
    // it.
    QCOMPARE(store_.secrets.value(QStringLiteral("Club Log password")), QStringLiteral("changed"));

    auto window = openWindow();
    QCOMPARE(Control<QLineEdit>(*window, "password")->text(), QStringLiteral("changed"));
    // A cleared password leaves nothing behind in the store.
    Control<QLineEdit>(*window, "password")->clear();
    window->close();
    // Clearing the field removes the store entry rather than storing an empty secret.
    QVERIFY(!store_.secrets.contains(QStringLiteral("Club Log password")));
}

void TestMainWindow::passwordWithoutStoreLivesForTheRun() {
    // The in-memory store reports itself as unavailable, so nothing can be kept between runs.
    store_.available = false;
    writeIni("[TfrmMain]\npassword.Text=old-secret\n");
    {
        auto window = openWindow();
        // The password from the file is still used for this run.
        QCOMPARE(Control<QLineEdit>(*window, "password")->text(), QStringLiteral("old-secret"));
        // Since it cannot be kept, the status bar says so, the field gets a tooltip, and no
        // message box is shown.
        QVERIFY(Control<QStatusBar>(*window, "StatusBar")
                    ->currentMessage()
                    .contains(QStringLiteral("not be remembered")));
        QVERIFY(!Control<QLineEdit>(*window, "password")->toolTip().isEmpty());
        QVERIFY(shown_.isEmpty());
        window->close();
    }
    // It is taken out of the file anyway, so it is gone from the next run.
    QVERIFY(!iniText().contains(QStringLiteral("old-secret")));

    // Told when a password is typed, once.
    auto window = openWindow();
    // No store and no file entry: the second run starts with an empty field and no status message.
    QVERIFY(Control<QLineEdit>(*window, "password")->text().isEmpty());
    QVERIFY(Control<QStatusBar>(*window, "StatusBar")->currentMessage().isEmpty());
    QTest::keyClicks(Control<QLineEdit>(*window, "password"), QStringLiteral("typed"));
    QVERIFY(Control<QStatusBar>(*window, "StatusBar")
                ->currentMessage()
                .contains(QStringLiteral("not be remembered")));
    // Once the notice is cleared, more typing in the same window does not bring it back.
    Control<QStatusBar>(*window, "StatusBar")->clearMessage();
    QTest::keyClicks(Control<QLineEdit>(*window, "password"), QStringLiteral("more"));
    QVERIFY(Control<QStatusBar>(*window, "StatusBar")->currentMessage().isEmpty());
    window->close();
    QVERIFY(!iniText().contains(QStringLiteral("typed")));
}

void TestMainWindow::timerAdoption_data() {
    // hostWindow says whether the host window shows a selection at all, and selector is its text.
    // name, table and logSet are what config_ must hold afterwards.
    QTest::addColumn<bool>("hostWindow");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("logSet");

    // Without a host window the log from creation, Main, stays.
    QTest::newRow("no host window") << false << QString() << "Main"
                                    << "Log_Main"
                                    << "Home";
    QTest::newRow("same log") << true << "Main"
                              << "Main"
                              << "Log_Main"
                              << "Home";
    QTest::newRow("another log") << true << "Portable"
                                 << "Portable"
                                 << "Log_Portable"
                                 << "Home";
    // Aconfig texts are taken as stored when a log is adopted later.
    QTest::newRow("blanks kept") << true << "Contest"
                                 << "Contest"
                                 << " Log_Contest "
                                 << "  Contest  ";
    // The log is found regardless of letter case, but the name is kept as the host window shows
    // it.
    QTest::newRow("other letter case") << true << "MAIN"
                                       << "MAIN"
                                       << "Log_Main"
                                       << "Home";
    // Only the first 19 characters of the selector are used. No log has that name, so the table
    // and log set come out empty, and no error box is raised.
    QTest::newRow("25 characters cut to 19") << true << "ABCDEFGHIJKLMNOPQRSTUVWXY"
                                             << "ABCDEFGHIJKLMNOPQRS"
                                             << ""
                                             << "";
    // An empty selector gives an empty log name, with the program's name as the window title.
    QTest::newRow("empty selector") << true << ""
                                    << ""
                                    << ""
                                    << "";
}

void TestMainWindow::timerAdoption() {
    QFETCH(bool, hostWindow);
    QFETCH(QString, selector);
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(QString, logSet);
    // Puts blanks around the Contest row's stored values; only the "blanks kept" row depends on
    // them.
    LogFile(profile_->profile().databaseFile)
        .exec(QStringLiteral("UPDATE Aconfig SET LogFileName = ' Log_Contest ', "
                             "LogSet = '  Contest  ' WHERE LogName = 'Contest'"));
    auto window = openWindow();
    // Creation picks Main before any selection is followed.
    QCOMPARE(config_.logName, QStringLiteral("Main"));

    if (hostWindow)
        hostWindows_.selector = selector;
    window->followHostLogSelection();
    QCOMPARE(config_.logName, name);
    // Without a log name the window shows the program's name.
    QCOMPARE(window->windowTitle(), name.isEmpty() ? QStringLiteral("QSL Sync") : name);
    QCOMPARE(config_.log.qsoTable, table);
    QCOMPARE(config_.log.logSet, logSet);
    QVERIFY(errors().isEmpty());

    // The next tick sees the same text and changes nothing.
    config_.log.qsoTable = QStringLiteral("unchanged");
    window->followHostLogSelection();
    QCOMPARE(config_.log.qsoTable, QStringLiteral("unchanged"));
}

void TestMainWindow::timerErrorShownOnce() {
    auto window = openWindow();
    // The lookup table is dropped after creation, so only the next adoption fails.
    LogFile(profile_->profile().databaseFile).exec(QStringLiteral("DROP TABLE Aconfig"));
    hostWindows_.selector = QStringLiteral("Portable");
    window->followHostLogSelection();
    // Called twice with the same selector: the failure is reported only the first time.
    window->followHostLogSelection();
    QCOMPARE(errors().size(), 1);
    // The name and title follow the selection even though the lookup failed; the table from before
    // stays.
    QCOMPARE(config_.logName, QStringLiteral("Portable"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Portable"));
    QCOMPARE(config_.log.qsoTable, QStringLiteral("Log_Main"));
}

void TestMainWindow::noAdoptionDuringRun() {
    auto window = openWindow();
    // The second tab is the LoTW download tab that the runner expects.
    clickTab(*window, 1);
    int runs = 0;
    const SeamGuard runner(
        MainWindow::setWorkflowRunner, [&](MainWindow::Tab tab, WorkflowContext& context) {
            ++runs;
            QCOMPARE(tab, MainWindow::LotwDownloadTab);
            // The context passes the test's own config_ and the window itself as the workflow's
            // UI.
            QCOMPARE(&context.config, &config_);
            QCOMPARE(&context.ui, static_cast<WorkflowUi*>(window.get()));
            // The host logger switches logs in the middle of the run; the real timer ticks too.
            hostWindows_.selector = QStringLiteral("Portable");
            window->followHostLogSelection();
            // More than the timer's 1000 ms interval, so a real tick also gets its chance to adopt
            // the new log during the run.
            QTest::qWait(1300);
            // Nothing is adopted while a run is under way, whether through an explicit call or
            // through the timer.
            QCOMPARE(config_.logName, QStringLiteral("Main"));
            QCOMPARE(config_.log.qsoTable, QStringLiteral("Log_Main"));
            QCOMPARE(window->windowTitle(), QStringLiteral("Main"));
            // A second press while the run is under way is ignored.
            QTest::mouseClick(Control<QPushButton>(*window, "btnAction"), Qt::LeftButton);
        });
    QTest::mouseClick(Control<QPushButton>(*window, "btnAction"), Qt::LeftButton);
    // The nested press inside the runner did not start a second run.
    QCOMPARE(runs, 1);
    QVERIFY(!window->workflowRunning());
    // Adopted right after the run, without waiting for the next tick.
    QCOMPARE(config_.logName, QStringLiteral("Portable"));
    QCOMPARE(config_.log.qsoTable, QStringLiteral("Log_Portable"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Portable"));
}

void TestMainWindow::workflowErrorIsShownAndWindowStaysUsable() {
    auto window = openWindow();
    int runs = 0;
    const SeamGuard runner(MainWindow::setWorkflowRunner, [&](MainWindow::Tab, WorkflowContext&) {
        ++runs;
        // The text of an Error becomes the error box's text as it stands.
        throw Error(QStringLiteral("The report cannot be read."));
    });
    QTest::mouseClick(Control<QPushButton>(*window, "btnAction"), Qt::LeftButton);
    QCOMPARE(errors(), QStringList{QStringLiteral("The report cannot be read.")});
    // After a failed run the button works again.
    QTest::mouseClick(Control<QPushButton>(*window, "btnAction"), Qt::LeftButton);
    QCOMPARE(runs, 2);

    // The "Upload ADIF" button asks for the file and is one run like the others.
    int asked = 0;
    bool askedDuringRun = false;
    QWidget* askedFor = nullptr;
    // The chooser is given the main window as its parent. Its std::runtime_error is shown through
    // what().
    const SeamGuard chooser(MainWindow::setFileChooser, [&](QWidget* parent) -> QString {
        ++asked;
        askedFor = parent;
        askedDuringRun = window->workflowRunning();
        throw std::runtime_error("no file");
    });
    // The ADIF button is on the fourth tab.
    clickTab(*window, 3);
    QTest::mouseClick(Control<QPushButton>(*window, "btnADIF"), Qt::LeftButton);
    QCOMPARE(asked, 1);
    QCOMPARE(askedFor, static_cast<QWidget*>(window.get()));
    // The file is asked for inside a run, so a second press during the dialog is subject to the
    // same guard.
    QVERIFY(askedDuringRun);
    // Three errors: two from the runner's presses and one from the chooser.
    QCOMPARE(errors().size(), 3);
    QCOMPARE(errors()[2], QStringLiteral("no file"));
    QVERIFY(!window->workflowRunning());
}

void TestMainWindow::runEndsWhateverItThrows_data() {
    QTest::addColumn<bool>("number");
    QTest::newRow("a number") << true;
    QTest::newRow("a type of its own") << false;
}

void TestMainWindow::runEndsWhateverItThrows() {
    QFETCH(bool, number);
    struct Unexpected {};
    auto window = openWindow();
    clickTab(*window, 1);
    int runs = 0;
    // The first run throws either an int or a local type with no message. Both must end the run
    // with one generic box, and later runs return normally.
    const SeamGuard runner(MainWindow::setWorkflowRunner, [&](MainWindow::Tab, WorkflowContext&) {
        ++runs;
        // Set inside the run, so adoption after the run is checked even when the run ends by
        // throwing.
        hostWindows_.selector = QStringLiteral("Portable");
        if (runs > 1)
            return;
        if (number)
            throw 42;
        throw Unexpected{};
    });
    QTest::mouseClick(Control<QPushButton>(*window, "btnAction"), Qt::LeftButton);
    QVERIFY(!window->workflowRunning());
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors()[0].contains(QStringLiteral("unexpected error"), Qt::CaseInsensitive),
             qPrintable(errors()[0]));
    // The log the run held back is adopted, and the next press runs.
    QCOMPARE(config_.logName, QStringLiteral("Portable"));
    QTest::mouseClick(Control<QPushButton>(*window, "btnAction"), Qt::LeftButton);
    QCOMPARE(runs, 2);
    // The second run raises no further box.
    QCOMPARE(errors().size(), 1);
}

void TestMainWindow::ignoreListOpensInEditor() {
    QStringList edited;
    // Records the path instead of starting an editor.
    const SeamGuard editor(SetTextEditorOpener, [&](const QString& path) { edited << path; });
    auto window = openWindow();
    clickTab(*window, 2);
    QTest::mouseClick(Control<QPushButton>(*window, "btnIgnoreList"), Qt::LeftButton);
    QCOMPARE(edited, QStringList{profile_->programFolder() + QStringLiteral("ignore.txt")});
    // The file exists by the time the editor is asked to open it.
    QVERIFY(QFile::exists(edited.value(0)));
    QVERIFY(errors().isEmpty());
}

// Each badge opens its service's login page with the current log's account; how the account is
// written into the address is the address test's.
void TestMainWindow::loginPages() {
    auto window = openWindow();
    // Set after the window is open, so the badges must read the account at click time.
    config_.log.lotwUser = QStringLiteral("n0call");
    config_.log.lotwPassword = QStringLiteral("lotw-pass");
    config_.log.eqslUser = QStringLiteral("N0CALL");
    config_.log.eqslPassword = QStringLiteral("eqsl-pass");

    // Image1 and Image3 both open the LoTW page, and Image4 the eQSL page.
    QTest::mouseClick(Control<ServiceBadge>(*window, "Image1"), Qt::LeftButton);
    QTest::mouseClick(Control<ServiceBadge>(*window, "Image3"), Qt::LeftButton);
    QTest::mouseClick(Control<ServiceBadge>(*window, "Image4"), Qt::LeftButton);
    QVERIFY(errors().isEmpty());
    const QStringList expected{
        "https://lotw.arrl.org/lotwuser/default?login=n0call&password=lotw-pass",
        "https://lotw.arrl.org/lotwuser/default?login=n0call&password=lotw-pass",
        "https://www.eqsl.cc/qslcard/LoginFinish.cfm?Callsign=N0CALL&EnteredPassword=eqsl-pass"};
    QStringList opened;
    // The encoded form is compared, so the exact characters of the query are checked.
    for (const QUrl& url : std::as_const(opened_))
        opened << QString::fromLatin1(url.toEncoded());
    QCOMPARE(opened, expected);
}

void TestMainWindow::malformedServiceAddressIsReported() {
    // A [Services] entry sets the eQSL address, and clicking the eQSL badge must turn it down.
    writeIni("[Services]\neQSL=http://www.eqsl.cc\n");
    auto window = openWindow();
    QTest::mouseClick(Control<ServiceBadge>(*window, "Image4"), Qt::LeftButton);
    // Nothing is opened, and the one error box names the service.
    QVERIFY(opened_.isEmpty());
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors()[0].contains(QStringLiteral("eQSL")), qPrintable(errors()[0]));
}

void TestMainWindow::clubLogInfoWindow() {
    // The info window's own section is stored at the screen's dots per inch, so its stored
    // position is applied.
    writeIni("[TfrmClublog]\nLeft=40\nTop=60\nPixelsPerInch=" +
             QByteArray::number(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch())) +
             "\n");
    {
        auto window = openWindow();
        window->openClubLogInfo();
        // The info window is looked up first among qApp's children and then among top-level
        // widgets, as it may have no parent.
        auto* info = qApp->findChild<ClubLogInfoWindow*>();
        if (!info)
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* candidate = qobject_cast<ClubLogInfoWindow*>(top))
                    info = candidate;
        QVERIFY(info);
        QVERIFY(info->isVisible());
        QCOMPARE(info->windowTitle(), QStringLiteral("Clublog info"));
        QCOMPARE(info->size(), QSize(370, 110));
        QVERIFY(info->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(info->windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(info->pos(), QPoint(40, 60));
        QCOMPARE(Control<QPlainTextEdit>(*info, "mClublog")->font().pointSize(), 10);
        QCOMPARE(Control<QPlainTextEdit>(*info, "mClublog")->verticalScrollBarPolicy(),
                 Qt::ScrollBarAlwaysOn);
        QCOMPARE(Control<QPlainTextEdit>(*info, "mClublog")->horizontalScrollBarPolicy(),
                 Qt::ScrollBarAlwaysOn);
        // The log text gets no focus from the Tab key.
        QVERIFY(!(Control<QPlainTextEdit>(*info, "mClublog")->focusPolicy() & Qt::TabFocus));

        // "\r\n" inside a line becomes "\n", and each added line goes on a new line.
        window->addClubLogInfoLine(QStringLiteral("Error first\r\nsecond"));
        window->addClubLogInfoLine(QStringLiteral("third"));
        QCOMPARE(Control<QPlainTextEdit>(*info, "mClublog")->toPlainText(),
                 QStringLiteral("Error first\nsecond\nthird"));
        window->closeClubLogInfo();
        QVERIFY(!info->isVisible());
        // Opening again starts with an empty log.
        window->openClubLogInfo();
        QVERIFY(Control<QPlainTextEdit>(*info, "mClublog")->toPlainText().isEmpty());
        // Moved before closing, so the saved position must be this one and not the stored one.
        info->move(70, 90);
        window->close();
    }
    // The info window keeps its own position beside the main window's.
    const QStringList lines = sectionLines(iniText(), QStringLiteral("TfrmClublog"));
    // The info window's section begins with its own Left and Top, and the main window's section is
    // written too.
    QCOMPARE(lines.mid(0, 2), QStringList({QStringLiteral("Left=70"), QStringLiteral("Top=90")}));
    QVERIFY(!sectionLines(iniText(), QStringLiteral("TfrmMain")).isEmpty());
}

// A result line longer than its label is set smaller rather than cut off; one that fits keeps
// the result lines' 10 pt, on one line or, where the label has room, on two.
void TestMainWindow::resultLineFitsItsLabel_data() {
    QTest::addColumn<ResultLabel>("result");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("smaller");
    QTest::newRow("short") << ResultLabel::LotwDownload << "lbLoTWDownload"
                           << "Confirmed: 12 QSO" << false;
    QTest::newRow("long, narrow label") << ResultLabel::LotwDownload << "lbLoTWDownload"
                                        << "Confirmed: 1234 QSO, 56 by mode group" << true;
    QTest::newRow("long, wide label") << ResultLabel::Eqsl << "lbeQSL"
                                      << "Confirmed: 1234 QSO, 56 by mode group" << false;
    QTest::newRow("two lines where there is room") << ResultLabel::LotwUpload << "lbLoTW"
                                                   << "Uploading was successful ! QSO:12" << false;
}

void TestMainWindow::resultLineFitsItsLabel() {
    QFETCH(ResultLabel, result);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(bool, smaller);
    auto window = openWindow();
    // A short text is set first, so the check depends on the last text set and not on the first
    // one.
    window->setResult(result, QStringLiteral("Confirmed: 1 QSO"));
    window->setResult(result, text);
    const QLabel* line = Control<QLabel>(*window, qPrintable(label));
    QCOMPARE(line->text(), text);
    // "Smaller" means below the 10 pt of the result lines.
    QCOMPARE(line->font().pointSize() < 10, smaller);
    QVERIFY(line->font().bold());
    // The room the text needs with word wrap inside the label's content area must fit that area's
    // height; it is allowed to wrap onto two lines.
    const QRect needed =
        QFontMetrics(line->font()).boundingRect(line->contentsRect(), Qt::TextWordWrap, text);
    QVERIFY2(needed.height() <= line->contentsRect().height(),
             qPrintable(QStringLiteral("%1 px needed").arg(needed.height())));
}

void TestMainWindow::screenshots() {
    auto window = openWindow();
    Control<QLabel>(*window, "lbLoTW")
        ->setText(QStringLiteral("Uploading was successful ! QSO:12"));
    Control<QCheckBox>(*window, "cbLoadfromDate")->setChecked(true);
    Control<QCheckBox>(*window, "cbInterval")->setChecked(true);
    // Progress is set again after each tab switch, because a switch resets the bar to 0.
    window->setProgress(42);
    const QString folder = QDir::currentPath();
    for (int tab = 0; tab < 4; ++tab) {
        Control<QTabWidget>(*window, "RzPageControl1")->setCurrentIndex(tab);
        window->setProgress(42);
        const QImage shot = window->grab().toImage();
        // grab() yields device pixels, so the image is the window size times the pixel ratio.
        QCOMPARE(shot.size(), window->size() * window->devicePixelRatio());
        // The badge is drawn: its middle is not the window's ground colour.
        const QWidget* badge =
            Control<QTabWidget>(*window, "RzPageControl1")
                ->currentWidget()
                ->findChild<QLabel*>(QStringList{"Image1", "Image3", "Image4", "Image2"}[tab]);
        QVERIFY(badge);
        const QPoint middle = badge->mapTo(window.get(), badge->rect().center());
        // A pixel 2 px in from the left edge at half height stands for the window's ground colour.
        QVERIFY(shot.pixelColor(middle * window->devicePixelRatio()) !=
                shot.pixelColor(QPoint(2, shot.height() / 2)));
        // One image per tab, saved in the working folder.
        const QString file = folder + QStringLiteral("/main-window-tab%1.png").arg(tab + 1);
        QVERIFY2(shot.save(file), qPrintable(file));
        // Only the first tab is also written to the docs, and only when QSLSYNC_UPDATE_DOCS is
        // set.
        if (tab == 0 && qEnvironmentVariableIsSet("QSLSYNC_UPDATE_DOCS"))
            QVERIFY(shot.save(qEnvironmentVariable("QSLSYNC_SOURCE_DIR") +
                              QStringLiteral("/docs/main-window.png")));
    }
}

// A full QApplication, unlike the GUI-less main of the console test, since windows are shown,
// clicked and grabbed.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
