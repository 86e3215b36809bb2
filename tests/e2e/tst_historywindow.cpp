// "Preview changes first", "Apply", "Cancel", "History" and "Undo this run" pressed in the real
// main window on a demo profile, with the service simulator answering as LoTW would: the preview
// writes nothing until "Apply", the History lists the run and its changes, and the undo puts the
// log and the since date back as they were.
#include "Controls.h"
#include "LogFile.h"
#include "MemoryCredentialStore.h"
#include "SeamGuard.h"
#include "Simulator.h"
#include "TestProfile.h"
#include "app/AppStyle.h"
#include "app/ErrorBox.h"
#include "app/HistoryWindow.h"
#include "app/MainWindow.h"
#include "app/PreviewWindow.h"
#include "core/TextEditor.h"
#include "hostlog/LogDatabase.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace qslsync;

namespace {

void clickTab(MainWindow& window, int index) {
    QTabBar* tabs = Control<QTabWidget>(window, "RzPageControl1")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

void click(const QObject& window, const char* button) {
    QTest::mouseClick(Control<QPushButton>(window, button), Qt::LeftButton);
}

// Runs answer on the next modal window of that type once it is open: the windows wait for the
// user in an event loop of their own, so the test answers from a timer. Gives up after 20 s.
template <typename Window>
void whenOpen(const std::function<void(Window&)>& answer, int tries = 1000) {
    QTimer::singleShot(20, [answer, tries] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            answer(*window);
            return;
        }
        if (tries > 0)
            whenOpen<Window>(answer, tries - 1);
    });
}

int rowsOf(const QObject& window, const char* table) {
    return Control<QAbstractItemView>(window, table)->model()->rowCount();
}

QString cellOf(const QObject& window, const char* table, int row, int column) {
    const QAbstractItemModel* model = Control<QAbstractItemView>(window, table)->model();
    return model->data(model->index(row, column)).toString();
}

} // namespace

class TestHistoryWindow : public QObject {
    Q_OBJECT

    Simulator simulator{Simulator::demoConfig()};
    MemoryCredentialStore store_;
    SeamGuards keychain_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText()));
        keychain_.replace(CredentialStore::setCurrent, &store_);
    }
    void cleanupTestCase() { keychain_.restore(); }

    // The demo's simulator holds five LoTW confirmations of the Main log and one that no log
    // holds. "Cancel" leaves everything; "Apply" writes the five QSOs and moves the since date;
    // "Undo this run" asks once and puts back every change and the since date.
    void previewApplyHistoryAndUndo() {
        TestProfile profile(300);
        simulator.writeServiceSettings(profile.programFolder());
        const LogFile log(profile.profile().databaseFile);
        QStringList shown;
        const SeamGuard boxes(SetMessageBoxPresenter,
                              [&](MessageIcon, const QString& text) { shown << text; });
        const SeamGuard editor(SetTextEditorOpener, [](const QString&) {});
        // The README's picture of the History window, made on request.
        const QString picture = qEnvironmentVariableIsSet("QSLSYNC_UPDATE_DOCS")
                                    ? qEnvironmentVariable("QSLSYNC_SOURCE_DIR") +
                                          QStringLiteral("/docs/images/history-window.png")
                                    : QString();
        // Drawn in the program's own style, as the user sees it.
        if (!picture.isEmpty())
            QVERIFY(ApplyCyanNight(*qApp));

        HostConfig config;
        MainWindow window(config);
        window.show();
        clickTab(window, MainWindow::LotwDownloadTab);
        auto* preview = Control<QCheckBox>(window, "cbPreviewLoTW");
        QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(6, preview->height() / 2));
        QVERIFY(preview->isChecked());
        auto* since = Control<QDateEdit>(window, "DateTimePickerLoTW");
        const QDate sinceBefore = since->date();
        const QString before = log.dump(profile.profile().logTables);

        // "Cancel": nothing written, the since date stays.
        int previewRows = 0;
        QString unmatched;
        whenOpen<PreviewWindow>([&](PreviewWindow& window) {
            previewRows = rowsOf(window, "PreviewChanges");
            unmatched = Control<QLabel>(window, "PreviewUnmatchedLabel")->text();
            click(window, "btnCancel");
        });
        click(window, "btnAction");
        QCOMPARE(previewRows, 5 * 2);
        QCOMPARE(unmatched, QStringLiteral("Confirmations that match no QSO: 1"));
        QCOMPARE(Control<QLabel>(window, "lbLoTWDownload")->text(),
                 QStringLiteral("Preview closed: nothing was written."));
        QCOMPARE(log.dump(profile.profile().logTables), before);
        QCOMPARE(since->date(), sinceBefore);
        QCOMPARE(window.journal().runs().size(), 0);

        // "Apply": the shown changes written, the since date moved.
        whenOpen<PreviewWindow>([](PreviewWindow& window) { click(window, "btnApply"); });
        click(window, "btnAction");
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
        QCOMPARE(Control<QLabel>(window, "lbLoTWDownload")->text(),
                 QStringLiteral("Confirmed: 5 QSO"));
        QVERIFY(log.dump(profile.profile().logTables) != before);
        QCOMPARE(since->date(), QDateTime::currentDateTimeUtc().date());
        QCOMPARE(window.journal().runs().size(), 1);

        // "History" on another tab: the run with its changes; "Undo this run" asks once.
        clickTab(window, MainWindow::ClubLogTab);
        QString question;
        QStringList runRow;
        int changeRows = 0;
        bool answered = false;
        whenOpen<HistoryWindow>([&](HistoryWindow& history) {
            QCOMPARE(history.windowTitle(), QStringLiteral("History"));
            auto* runs = Control<QTableWidget>(history, "HistoryRuns");
            for (int column = 1; column < runs->columnCount(); ++column)
                runRow << runs->item(0, column)->text();
            runs->selectRow(0);
            changeRows = rowsOf(history, "HistoryChanges");
            whenOpen<QMessageBox>([&](QMessageBox& box) {
                question = box.text();
                for (QAbstractButton* button : box.buttons())
                    if (button->text() == QLatin1String("Put back"))
                        button->click();
            });
            click(history, "btnUndoRun");
            QCOMPARE(cellOf(history, "HistoryRuns", 0, 1), QStringLiteral("Undo"));
            QCOMPARE(cellOf(history, "HistoryRuns", 1, 3), QStringLiteral("Completed, undone"));
            if (!picture.isEmpty()) {
                runs->selectRow(1);
                QDir().mkpath(QFileInfo(picture).absolutePath());
                QVERIFY(history.grab().save(picture));
            }
            answered = true;
            click(history, "btnClose");
        });
        click(window, "btnHistory");
        QVERIFY(answered);
        QCOMPARE(runRow, QStringList({"LoTW Download", "Home", "Completed", "11"}));
        QCOMPARE(changeRows, 11);
        QCOMPARE(question, QStringLiteral("Put back 10 changes in 1 log and the since date"));
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QLatin1String("Run ")), qPrintable(shown.first()));

        QCOMPARE(log.dump(profile.profile().logTables), before);
        QCOMPARE(since->date(), sinceBefore);
        const QList<JournalRun> runs = window.journal().runs();
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].undoes, runs[1].id);
        window.close();
    }

    // A run the program never finished (it was closed, or the computer stopped, in the middle of
    // it) has no end in the journal: the History shows it as interrupted, above the runs before.
    void aRunNeverFinishedShowsAsInterrupted() {
        TestProfile profile(0);
        Journal journal(profile.journal().file());
        const qint64 finished = journal.beginRun(QStringLiteral("eQSL Download"), "Home");
        journal.finishRun(finished, RunOutcome::Completed, QStringLiteral("Confirmed: 0 QSO"));
        journal.beginRun(QStringLiteral("LoTW Download"), "Home");
        LogDatabase log;
        HistoryWindow history(profile.journal(), log, [](const UndoPlan&) { return QString(); });
        QCOMPARE(rowsOf(history, "HistoryRuns"), 2);
        QCOMPARE(cellOf(history, "HistoryRuns", 0, 1), QStringLiteral("LoTW Download"));
        QCOMPARE(cellOf(history, "HistoryRuns", 0, 3), QStringLiteral("Interrupted"));
        QCOMPARE(cellOf(history, "HistoryRuns", 1, 3), QStringLiteral("Completed"));
    }
};

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
