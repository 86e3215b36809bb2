// The buttons pressed in the real main window on a demo profile, with the service simulator
// answering as LoTW, eQSL and Club Log would; and closing the window while a run is under way,
// with the application's event loop running as in the program.
#include "Controls.h"
#include "LogFile.h"
#include "MemoryCredentialStore.h"
#include "SeamGuard.h"
#include "Simulator.h"
#include "TestClock.h"
#include "TestProfile.h"
#include "app/ClubLogInfoWindow.h"
#include "app/ErrorBox.h"
#include "app/MainWindow.h"
#include "app/UploadCheckWindow.h"
#include "core/AppPaths.h"
#include "core/TextEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace qslsync;

namespace {

// Exit code the watchdog passes to QCoreApplication::exit; it differs from the 0 the tests expect
// when the program ends its own loop, so a run that never ends fails the QCOMPARE instead of
// passing.
constexpr int stillRunning = -1;

// Runs the application's event loop as the program does after showing its window, until the
// program ends; stillRunning when it has not ended after limitMs.
int runProgramLoop(int limitMs) {
    // A local single-shot timer, destroyed once exec returns; without it a window that never
    // closes would keep exec running with no limit.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(stillRunning); });
    watchdog.start(limitMs);
    // Returns the code given to exit: 0 when the program ends the loop itself after its last
    // window goes, stillRunning when the watchdog fires first.
    return QApplication::exec();
}

// Clicks the centre of the tab's rectangle, so the page changes through a mouse click as a user's
// would; the tests use 0 for the upload page, 1 for the LoTW download, 2 for eQSL and 3 for Club
// Log.
void clickTab(MainWindow& window, int index) {
    QTabBar* tabs = Control<QTabWidget>(window, "RzPageControl1")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

} // namespace

// One simulator serves every test function; cleanup empties its fault list after each, so a delay
// or dropped call set by one test never reaches the next.
class TestWindowRuns : public QObject {
    Q_OBJECT

    Simulator simulator{Simulator::demoConfig()};
    // Credentials live in memory for the whole run: initTestCase makes this store current through
    // keychain_, and cleanupTestCase puts the previous one back.
    MemoryCredentialStore store_;
    SeamGuards keychain_;

private Q_SLOTS:
    void initTestCase() {
        // Every test needs the simulator, so a failure here stops the run with its error text
        // before any window is built.
        QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText()));
        keychain_.replace(CredentialStore::setCurrent, &store_);
    }
    void cleanupTestCase() { keychain_.restore(); }
    void cleanup() { simulator.configure({{"faults", QJsonArray()}}); }

    // The demo's simulator holds five LoTW and three eQSL confirmations of the Main log and one
    // of each that no log holds.
    void downloadButton_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("resultLabel");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("unmatchedList");
        // The one confirmation that no log holds goes to the unmatched list, which the download
        // opens in the text editor.
        QTest::newRow("LoTW Download") << 1 << "lbLoTWDownload"
                                       << "Confirmed: 5 QSO"
                                       << "LoTWErrorList.txt";
        QTest::newRow("eQSL Download") << 2 << "lbeQSL"
                                       << "Confirmed: 3 QSO"
                                       << "eQSLErrorList.txt";
    }
    void downloadButton() {
        QFETCH(int, tab);
        QFETCH(QString, resultLabel);
        QFETCH(QString, result);
        QFETCH(QString, unmatchedList);

        TestProfile profile(300);
        simulator.writeServiceSettings(profile.programFolder());
        QStringList shown;
        // Every message box text is collected instead of shown; in this test any box at all is a
        // failure, and the guard restores the presenter when it goes out of scope.
        const SeamGuard boxes(SetMessageBoxPresenter,
                              [&](MessageIcon, const QString& text) { shown << text; });
        QStringList opened;
        const SeamGuard editor(SetTextEditorOpener, [&](const QString& path) { opened << path; });

        HostConfig config;
        {
            MainWindow window(config);
            window.show();
            clickTab(window, tab);
            QCOMPARE(Control<QPushButton>(window, "btnAction")->text(),
                     QStringLiteral("Download report"));
            // The checks below follow the click with no wait, so the label, the progress bar at
            // 100 and the opened list must all be in place when the click returns.
            QTest::mouseClick(Control<QPushButton>(window, "btnAction"), Qt::LeftButton);

            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
            QCOMPARE(window.findChild<QLabel*>(resultLabel)->text(), result);
            QCOMPARE(Control<QProgressBar>(window, "ProgressBar")->value(), 100);
            QCOMPARE(opened.size(), 1);
            // Comparing QFileInfo lets the same file match under a different spelling of its path.
            QVERIFY(QFileInfo(opened.first()) == QFileInfo(ProgramFile(unmatchedList)));
            window.close();
        }
    }

    // An upload, then a LoTW download: the check after it says LoTW has the upload. A second
    // upload loses a QSO: "Check uploads" lists it, and once it is overdue, "Send again" clears
    // the sent flag of that QSO alone.
    void uploadCheck() {
        // The faketqsl program in the binary folder, given both to the profile and to the window's
        // trusted QSL field.
        const QString trustedQsl = BinaryFolder() + QStringLiteral("/faketqsl");
        TestProfile profile(36, trustedQsl);
        simulator.writeServiceSettings(profile.programFolder());
        simulator.clearLotwReceived();
        QStringList shown;
        const SeamGuard boxes(SetMessageBoxPresenter,
                              [&](MessageIcon, const QString& text) { shown << text; });
        const SeamGuard editor(SetTextEditorOpener, [](const QString&) {});
        TestClock clock;
        // The window reads time from this clock; moving clock.utc later makes the lost QSO overdue
        // without waiting.
        const SeamGuard clockGuard(Clock::setCurrent, &clock);
        LogFile log(profile.profile().databaseFile);
        // Two of the twelve unsent QSOs wait for the second upload.
        const QVariantList unsent = log.unsentKeys(QStringLiteral("Log_Main"));
        // Of the twelve unsent QSOs, lost and kept are held back: 12 - 2 = 10 go in the first
        // upload, and both then go in the second.
        const QVariant lost = unsent[0];
        QVariant kept;
        const auto callOf = [&](const QVariant& key) {
            return log
                .field(QStringLiteral("Log_Main"), key.toLongLong(), QStringLiteral("Callsign"))
                .toString();
        };
        for (const QVariant& key : unsent) {
            // kept must have another callsign than lost, because the simulator drops calls by
            // callsign and must drop lost alone.
            if (callOf(key) != callOf(lost)) {
                kept = key;
                break;
            }
        }
        QVERIFY(kept.isValid());
        const auto setSent = [&](const QVariant& key, int sent) {
            log.run(QStringLiteral("UPDATE Log_Main SET LOTWSent = ? WHERE Id = ?"), {sent, key});
        };
        // The test reads -1 as sent and 0 as unsent, so these two are skipped by the first upload.
        setSent(lost, -1);
        setSent(kept, -1);

        HostConfig config;
        MainWindow window(config);
        window.show();
        Control<QLineEdit>(window, "edTrustedQSLPatch")->setText(trustedQsl);
        Control<QComboBox>(window, "edLocation")->setEditText(QStringLiteral("Home"));
        const auto press = [&](const char* button) {
            QTest::mouseClick(Control<QPushButton>(window, button), Qt::LeftButton);
        };
        press("btnAction");
        QCOMPARE(Control<QLabel>(window, "lbLoTW")->text(),
                 QStringLiteral("Uploading was successful ! QSO:10"));
        clickTab(window, 1);
        press("btnAction");
        QVERIFY(Control<QLabel>(window, "lbLoTWDownload")->text().startsWith("Confirmed: "));
        // The download opens the upload check window by itself, with no button press.
        auto* check = window.findChild<UploadCheckWindow*>(QStringLiteral("frmUploadCheck"));
        QVERIFY(check && check->isVisible());
        const auto checkText = [&] {
            return Control<QPlainTextEdit>(*check, "mUploadCheck")->toPlainText();
        };
        QVERIFY2(checkText().startsWith(QStringLiteral("LoTW has all 10 QSOs of the upload of ")),
                 qPrintable(checkText()));

        setSent(lost, 0);
        setSent(kept, 0);
        // The second upload then carries lost and kept, and the simulator keeps only kept: "QSO:2"
        // on screen, but "1 of 2" in the check.
        QVERIFY(simulator.configure(
            {{"faults", QJsonArray{QJsonObject{{"path", "/lotwuser/upload"},
                                               {"dropCalls", QJsonArray{callOf(lost)}}}}}}));
        clickTab(window, 0);
        press("btnAction");
        QCOMPARE(Control<QLabel>(window, "lbLoTW")->text(),
                 QStringLiteral("Uploading was successful ! QSO:2"));
        press("btnCheckUploads");
        QVERIFY2(checkText().contains(QStringLiteral("1 of 2 QSOs of the upload of ")) &&
                     checkText().contains(QStringLiteral("  ") + callOf(lost) + QLatin1Char(' ')),
                 qPrintable(checkText()));
        // Right after the upload the missing QSO is not yet overdue, so no Send again button is
        // offered.
        QVERIFY(check->findChildren<QPushButton*>(QStringLiteral("btnSendAgain")).isEmpty());

        // 73 hours past the real time, measured from now; checks before this point show no button.
        clock.utc = QDateTime::currentDateTimeUtc().addSecs(73 * 3600);
        press("btnCheckUploads");
        const QList<QPushButton*> sendAgain =
            check->findChildren<QPushButton*>(QStringLiteral("btnSendAgain"));
        QCOMPARE(sendAgain.size(), 1);
        QCOMPARE(sendAgain[0]->text(), QStringLiteral("Send again"));
        shown.clear();
        // Only lost goes back to 0 while kept stays -1; one box reports it, and the button is
        // disabled afterwards.
        QTest::mouseClick(sendAgain[0], Qt::LeftButton);
        QCOMPARE(
            log.field(QStringLiteral("Log_Main"), lost.toLongLong(), QStringLiteral("LOTWSent")),
            QVariant(0));
        QCOMPARE(
            log.field(QStringLiteral("Log_Main"), kept.toLongLong(), QStringLiteral("LOTWSent")),
            QVariant(-1));
        QCOMPARE(log.unsentKeys(QStringLiteral("Log_Main")), QVariantList{lost});
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("Marked 1 QSO of the upload of ")),
                 qPrintable(shown[0]));
        QVERIFY(!sendAgain[0]->isEnabled());
        window.close();
    }

    // Closing the window while a report is on its way would end the program's event loops under
    // the run: the request cut, later boxes gone unseen. The window closes once the run is done.
    void closeWaitsForTheRun() {
        TestProfile profile(300);
        simulator.writeServiceSettings(profile.programFolder());
        // The report request waits 2000 ms, so the close at 700 ms falls inside the run.
        QVERIFY(simulator.configure(
            {{"faults",
              QJsonArray{QJsonObject{
                  {"path", "/lotwuser/lotwreport.adi"}, {"method", "GET"}, {"delayMs", 2000}}}}}));
        QStringList shown;
        const SeamGuard boxes(SetMessageBoxPresenter,
                              [&](MessageIcon, const QString& text) { shown << text; });
        const SeamGuard editor(SetTextEditorOpener, [](const QString&) {});

        HostConfig config;
        MainWindow window(config);
        window.show();
        clickTab(window, 1);
        bool closedAtOnce = true;
        QString note;
        // Posted at 0 ms, the click runs inside the program's own loop, not before it starts.
        QTimer::singleShot(0, &window, [&] {
            QTest::mouseClick(Control<QPushButton>(window, "btnAction"), Qt::LeftButton);
        });
        QTimer::singleShot(700, &window, [&] {
            // close returns false while the run is under way; the status bar says why, and the
            // window closes by itself once the report is in.
            closedAtOnce = window.close();
            note = Control<QStatusBar>(window, "StatusBar")->currentMessage();
        });
        // 0 means the program ended its loop; the 30 s limit only catches a window that never
        // closes.
        QCOMPARE(runProgramLoop(30000), 0);

        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
        QCOMPARE(Control<QLabel>(window, "lbLoTWDownload")->text(),
                 QStringLiteral("Confirmed: 5 QSO"));
        QVERIFY(!closedAtOnce);
        QVERIFY2(note.contains(QStringLiteral("in progress")), qPrintable(note));
        QVERIFY(!window.isVisible());
    }

    // The Club Log info window shows its report for five seconds; the main window closed in the
    // middle of them still ends the program, and so it does with the info window on screen.
    void closeDuringClubLogReportEndsTheProgram() {
        TestProfile profile(10);
        simulator.writeServiceSettings(profile.programFolder());
        QStringList shown;
        const SeamGuard boxes(SetMessageBoxPresenter,
                              [&](MessageIcon, const QString& text) { shown << text; });
        // The file chooser returns the test's ADIF file, so no dialog opens.
        const SeamGuard chooser(MainWindow::setFileChooser,
                                [](QWidget*) { return TestDataFile("lotw-report.adi"); });

        HostConfig config;
        MainWindow window(config);
        ClubLogInfoWindow info;
        window.setClubLogInfoWindow(&info);
        window.show();
        clickTab(window, 3);
        Control<QLineEdit>(window, "clublogemail")->setText(QStringLiteral("n0call@example.org"));
        Control<QLineEdit>(window, "password")->setText(QStringLiteral("demo-clublog-pass"));
        Control<QLineEdit>(window, "callsign")->setText(QStringLiteral("N0CALL"));
        bool infoShownAtClose = false;
        QTimer::singleShot(0, &window, [&] {
            QTest::mouseClick(Control<QPushButton>(window, "btnADIF"), Qt::LeftButton);
        });
        // At 1500 ms the info window is inside its five seconds on screen; closing the main window
        // then must still end the loop with 0 within 20 s.
        QTimer::singleShot(1500, &window, [&] {
            infoShownAtClose = info.isVisible();
            window.close();
        });
        QCOMPARE(runProgramLoop(20000), 0);
        QVERIFY(infoShownAtClose);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
        QCOMPARE(Control<QPlainTextEdit>(info, "mClublog")->toPlainText(),
                 QStringLiteral("Upload to Clublog OK."));
        QVERIFY(!info.isVisible());
        QVERIFY(!window.isVisible());

        // A second window shares the same info window; here the report is opened directly and the
        // main window closes at once, and the loop must still end within 5 s with the info window
        // hidden.
        MainWindow again(config);
        again.setClubLogInfoWindow(&info);
        again.show();
        info.openReport();
        QTimer::singleShot(0, &again, [&] { again.close(); });
        QCOMPARE(runProgramLoop(5000), 0);
        QVERIFY(!info.isVisible());
    }
};

// QTEST_MAIN builds the QApplication that runProgramLoop's QApplication::exec needs.
QTEST_MAIN(TestWindowRuns)
#include "tst_windowruns.moc"
