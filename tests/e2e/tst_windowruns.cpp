// The download buttons pressed in the real main window on a demo profile, with the service
// simulator answering as LoTW and eQSL would.
#include "MemoryCredentialStore.h"
#include "Simulator.h"
#include "TestProfile.h"
#include "app/ErrorBox.h"
#include "app/TfrmMain.h"
#include "hostlog/AppPaths.h"
#include "hostlog/Routines.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace qslsync;

class TestWindowRuns : public QObject {
    Q_OBJECT

    Simulator simulator{Simulator::demoConfig()};
    MemoryCredentialStore store_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText()));
        CredentialStore::setCurrent(&store_);
    }
    void cleanupTestCase() { CredentialStore::setCurrent(nullptr); }

    // The demo's simulator holds five LoTW and three eQSL confirmations of the Main log and one
    // of each that no log holds.
    void downloadButton_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("resultLabel");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("unmatchedList");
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
        SetMessageBoxPresenter([&](MessageIcon, const QString& text) { shown << text; });
        QStringList opened;
        SetTextEditorOpener([&](const QString& path) { opened << path; });

        HostConfig config;
        {
            TfrmMain window(config);
            window.show();
            QTabBar* tabs = window.RzPageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
            QCOMPARE(window.btnAction->text(), QStringLiteral("Download report"));
            QTest::mouseClick(window.btnAction, Qt::LeftButton);

            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
            QCOMPARE(window.findChild<QLabel*>(resultLabel)->text(), result);
            QCOMPARE(window.ProgressBar->value(), 100);
            QCOMPARE(opened.size(), 1);
            QVERIFY(QFileInfo(opened.first()) == QFileInfo(ProgramFile(unmatchedList)));
            window.close();
        }
        SetTextEditorOpener(nullptr);
        SetMessageBoxPresenter({});
    }
};

QTEST_MAIN(TestWindowRuns)
#include "tst_windowruns.moc"
