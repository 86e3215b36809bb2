// One run at a time on a log: real runs of the program from the command line against each other
// and against the main window, with the simulator holding back a LoTW report so that a run is
// under way for a few seconds.
#include "Controls.h"
#include "MemoryCredentialStore.h"
#include "ProgramProcess.h"
#include "SeamGuard.h"
#include "Simulator.h"
#include "TestProfile.h"
#include "app/ErrorBox.h"
#include "app/MainWindow.h"
#include "core/TextEditor.h"
#include "hostlog/RunLock.h"
#include "services/LotwDownload.h"
#include "services/LotwIni.h"
#include "services/WorkflowContext.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace qslsync;

namespace {

constexpr int reportHeldMs = 4000;

// True once the process has printed the text (left unread for FinishedRun).
bool waitForOutput(QProcess& process, const QByteArray& text, int limitMs = 20000) {
    QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
        if (process.peek(1 << 20).contains(text))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
    }
    return false;
}

QString eqslSinceDate(const TestProfile& profile) {
    QSettings registry(profile.profile().registryFile, QSettings::IniFormat);
    return registry.value(QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/eQSLDate_Date")).toString();
}

QString holderNamed(qint64 pid) {
    return QStringLiteral("process %1.").arg(pid);
}

} // namespace

class TestRunLock : public QObject {
    Q_OBJECT

    Simulator simulator{Simulator::demoConfig()};
    MemoryCredentialStore store_;
    SeamGuards suite_;
    SeamGuards seams_;

    std::unique_ptr<TestProfile> newProfile() {
        auto profile = std::make_unique<TestProfile>(300);
        simulator.writeServiceSettings(profile->programFolder());
        InstallProgram(*profile);
        return profile;
    }

    // The next LoTW report is held back, so that the run fetching it lasts a few seconds.
    void holdNextReport() {
        QVERIFY(simulator.configure(
            {{"faults", QJsonArray{QJsonObject{{"path", "/lotwuser/lotwreport.adi"},
                                               {"method", "GET"},
                                               {"times", 1},
                                               {"delayMs", reportHeldMs}}}}}));
    }

    // A LoTW download from the command line, under way once this returns.
    void startDownload(QProcess& process, const TestProfile& profile) {
        process.setProcessEnvironment(HeadlessEnvironment(profile));
        process.start(InstallProgram(profile), {"--run", "lotw-download"});
        QVERIFY2(waitForOutput(process, "lotw-download: info: Started"),
                 qPrintable(process.readAllStandardError()));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText()));
        suite_.replace(CredentialStore::setCurrent, &store_);
    }
    void cleanupTestCase() { suite_.restore(); }
    void init() { holdNextReport(); }
    void cleanup() {
        simulator.configure({{"faults", QJsonArray()}});
        seams_.restore();
    }

    // A second run from the command line on the same log leaves at once with status 4, names
    // the holder and changes nothing; once the first has ended, the log is free again.
    void secondCommandLineRunLeaves() {
        const auto profile = newProfile();
        QProcess first;
        startDownload(first, *profile);

        const ProgramRun second = RunProgram(InstallProgram(*profile), {"--run", "eqsl-download"},
                                             HeadlessEnvironment(*profile));

        QVERIFY2(second.exitCode == 4, qPrintable(second.transcript()));
        QCOMPARE(second.output, QStringList());
        QCOMPARE(second.errors.size(), 1);
        QVERIFY2(second.errors.first().startsWith("qslsync: error: Another run is in progress"),
                 qPrintable(second.errors.first()));
        QVERIFY2(second.errors.first().endsWith(holderNamed(first.processId())),
                 qPrintable(second.errors.first()));
        for (const QJsonValue& request : simulator.requests())
            QVERIFY(!request["path"].toString().startsWith("/qslcard"));
        QCOMPARE(eqslSinceDate(*profile), QStringLiteral("45658"));

        QVERIFY(first.waitForFinished(30000));
        const ProgramRun firstRun = FinishedRun(first);
        QVERIFY2(firstRun.exitCode == 0, qPrintable(firstRun.transcript()));
        QVERIFY(firstRun.output.contains("lotw-download: info: Confirmed: 5 QSO"));

        const ProgramRun third = RunProgram(InstallProgram(*profile), {"--run", "eqsl-download"},
                                            HeadlessEnvironment(*profile));
        QVERIFY2(third.exitCode == 0, qPrintable(third.transcript()));
    }

    // A run that was killed leaves its lock file behind; the next run takes it over.
    void lockOfAKilledRunIsTakenOver() {
        const auto profile = newProfile();
        QProcess killed;
        startDownload(killed, *profile);
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
        QVERIFY(QFile::exists(RunLock(profile->installPath()).lockFilePath()));

        const ProgramRun next = RunProgram(InstallProgram(*profile), {"--run", "eqsl-download"},
                                           HeadlessEnvironment(*profile));
        QVERIFY2(next.exitCode == 0, qPrintable(next.transcript()));
        QVERIFY(!QFile::exists(RunLock(profile->installPath()).lockFilePath()));
    }

    // A press of the window's button while a run from the command line holds the log: the
    // window says so and waits, usable, and its run starts only once the other has ended.
    void windowWaitsForTheOtherRun() {
        const auto profile = newProfile();
        QStringList shown;
        seams_.replace(SetMessageBoxPresenter,
                       [&](MessageIcon, const QString& text) { shown << text; });
        seams_.replace(SetTextEditorOpener, [](const QString&) {});
        QProcess other;
        startDownload(other, *profile);
        const qint64 otherProcess = other.processId();

        bool otherHadEnded = false;
        seams_.replace(MainWindow::setWorkflowRunner, [&](MainWindow::Tab,
                                                          WorkflowContext& context) {
            // Had the window not waited, the other run would still be waiting for its report.
            otherHadEnded = other.state() == QProcess::NotRunning || other.waitForFinished(1500);
            RunLotwDownload(context);
        });
        HostConfig config;
        MainWindow window(config);
        window.show();
        Control<QTabWidget>(window, "RzPageControl1")->setCurrentIndex(MainWindow::LotwDownloadTab);
        QString note;
        bool answered = false;
        QTimer::singleShot(1000, &window, [&] {
            note = Control<QStatusBar>(window, "StatusBar")->currentMessage();
            // The window is usable meanwhile: another tab can be chosen.
            Control<QTabWidget>(window, "RzPageControl1")->setCurrentIndex(MainWindow::ClubLogTab);
            answered = true;
        });
        QTest::mouseClick(Control<QPushButton>(window, "btnAction"), Qt::LeftButton);

        QVERIFY(answered);
        QVERIFY2(note.startsWith("Another run is in progress on the log in"), qPrintable(note));
        QVERIFY2(note.contains(holderNamed(otherProcess)), qPrintable(note));
        QVERIFY(note.endsWith("This run starts when it has ended."));
        QVERIFY(otherHadEnded);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
        QCOMPARE(Control<QLabel>(window, "lbLoTWDownload")->text(),
                 QStringLiteral("Confirmed: 5 QSO"));
        QCOMPARE(Control<QStatusBar>(window, "StatusBar")->currentMessage(), QString());
        window.close();
    }

    // Closing the window while it waits gives the run up: it never starts, and the window closes
    // without waiting for the other program.
    void closingTheWindowGivesTheWaitUp() {
        const auto profile = newProfile();
        QProcess other;
        startDownload(other, *profile);
        bool ran = false;
        seams_.replace(MainWindow::setWorkflowRunner,
                       [&](MainWindow::Tab, WorkflowContext&) { ran = true; });
        HostConfig config;
        MainWindow window(config);
        window.show();
        Control<QTabWidget>(window, "RzPageControl1")->setCurrentIndex(MainWindow::LotwDownloadTab);
        QTimer::singleShot(700, &window, [&] { window.close(); });
        QTest::mouseClick(Control<QPushButton>(window, "btnAction"), Qt::LeftButton);

        QVERIFY(!ran);
        QVERIFY(!window.isVisible());
        QCOMPARE(other.state(), QProcess::Running);
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(FinishedRun(other).exitCode, 0);
    }

    // The window holds the log only while its own run is under way: a run from the command line
    // meanwhile leaves with status 4 naming the window's process, and one after it runs.
    void windowHoldsTheLogOnlyDuringItsRun() {
        const auto profile = newProfile();
        QStringList shown;
        seams_.replace(SetMessageBoxPresenter,
                       [&](MessageIcon, const QString& text) { shown << text; });
        seams_.replace(SetTextEditorOpener, [](const QString&) {});
        HostConfig config;
        MainWindow window(config);
        window.show();
        Control<QTabWidget>(window, "RzPageControl1")->setCurrentIndex(MainWindow::LotwDownloadTab);
        ProgramRun during;
        QTimer::singleShot(1000, &window, [&] {
            during = RunProgram(InstallProgram(*profile), {"--run", "eqsl-download"},
                                HeadlessEnvironment(*profile));
        });
        QTest::mouseClick(Control<QPushButton>(window, "btnAction"), Qt::LeftButton);

        QVERIFY2(during.exitCode == 4, qPrintable(during.transcript()));
        QVERIFY2(during.errors.value(0).endsWith(holderNamed(QCoreApplication::applicationPid())),
                 qPrintable(during.transcript()));
        QCOMPARE(Control<QLabel>(window, "lbLoTWDownload")->text(),
                 QStringLiteral("Confirmed: 5 QSO"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));

        // The window is still open.
        const ProgramRun after = RunProgram(InstallProgram(*profile), {"--run", "eqsl-download"},
                                            HeadlessEnvironment(*profile));
        QVERIFY2(after.exitCode == 0, qPrintable(after.transcript()));
        window.close();
    }
};

QTEST_MAIN(TestRunLock)
#include "tst_runlock.moc"
