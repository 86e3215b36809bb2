// The window "Unmatched confirmations" in the real main window: a download from the service
// simulator that leaves confirmations unmatched opens it; a ticked QSO is confirmed from it and
// its confirmation leaves the window and the list file; "Unmatched…" on the tab opens it again.
#include "Controls.h"
#include "LogFile.h"
#include "MemoryCredentialStore.h"
#include "SeamGuard.h"
#include "Simulator.h"
#include "TestProfile.h"
#include "app/AppStyle.h"
#include "app/ErrorBox.h"
#include "app/MainWindow.h"
#include "app/UnmatchedWindow.h"
#include "core/AppPaths.h"
#include "core/TextEditor.h"
#include "services/UnmatchedList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace qslsync;

namespace {

// A confirmation as the simulator sends it, for either service; time "HHmm".
QJsonObject record(bool lotw, const QString& call, const QString& band, const QString& mode,
                   const QString& date, const QString& time) {
    // Both services get call, band, mode and date; LoTW takes the time with seconds appended, so
    // "1300" is sent as "130000", while eQSL keeps "HHmm" as given.
    QJsonObject qso{{"CALL", call}, {"BAND", band}, {"MODE", mode}, {"QSO_DATE", date}};
    if (lotw) {
        qso.insert("TIME_ON", time + "00");
        // Only the LoTW form carries a grid square; it is what the QSO's Grid field gets when
        // "cbUpdateloc" is ticked, which is why eQSL rows end with an empty grid.
        qso.insert("APP_LoTW_RXQSL", "2026-03-05 10:00:00");
        qso.insert("GRIDSQUARE", "FN42AB");
    } else {
        qso.insert("TIME_ON", time);
        qso.insert("EQSL_QSLRDATE", "20260305");
    }
    // The object is one element of the simulator's "confirmations" (LoTW) or "inbox" (eQSL) array
    // built by served.
    return qso;
}

// Builds the simulator's whole setup for one service: its login, password and records, and an
// empty "faults" list so that no fault configured before stays active.
QJsonObject served(bool lotw, const QJsonArray& records) {
    if (lotw)
        return {{"lotw", QJsonObject{{"login", "n0call"},
                                     {"password", "demo-lotw-pass"},
                                     {"confirmations", records}}},
                {"faults", QJsonArray()}};
    // The eQSL account uses "username" and an "inbox" where LoTW has "login" and "confirmations".
    return {
        {"eqsl",
         QJsonObject{{"username", "N0CALL"}, {"password", "demo-eqsl-pass"}, {"inbox", records}}},
        {"faults", QJsonArray()}};
}

// Clicks the middle of the tab's rectangle on the tab bar, as a user would, so the tab change
// arrives through the mouse and not through setCurrentIndex.
void clickTab(MainWindow& window, int index) {
    QTabBar* tabs = Control<QTabWidget>(window, "RzPageControl1")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

// Texts of every column of one row, in column order, so a whole row can be compared with one
// QStringList.
QStringList rowTexts(const QTreeWidgetItem* row) {
    QStringList texts;
    for (int column = 0; column < row->columnCount(); ++column)
        texts << row->text(column);
    return texts;
}

// Column 3 holds the call of each top-level row, that is, of each unmatched confirmation;
// candidate rows below them are not counted.
QStringList confirmationCalls(const QTreeWidget* list) {
    QStringList calls;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        calls << list->topLevelItem(i)->text(3);
    return calls;
}

} // namespace

// The message box and text editor seams are replaced for the whole suite, so anything the program
// shows or opens is recorded instead of blocking the test.
class TestUnmatchedWindow : public QObject {
    Q_OBJECT

    Simulator simulator;
    MemoryCredentialStore store_;
    SeamGuards seams_;
    // Texts the message box presenter was asked to show; the tests expect it to stay empty.
    QStringList shown_;
    // Paths the text editor opener was asked to open.
    QStringList opened_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText()));
        // The window is drawn in the program's own style, as the picture test saves it.
        QVERIFY(ApplyCyanNight(*qApp));
        seams_.replace(CredentialStore::setCurrent, &store_);
        seams_.replace(SetMessageBoxPresenter,
                       [this](MessageIcon, const QString& text) { shown_ << text; });
        seams_.replace(SetTextEditorOpener, [this](const QString& path) { opened_ << path; });
    }
    void cleanupTestCase() { seams_.restore(); }
    // Each test and each data row starts with empty records, so counts such as opened_.size()
    // belong to one run only.
    void init() {
        shown_.clear();
        opened_.clear();
    }

    // The same steps run once per service; the row's name is also the name of the action.
    void downloadConfirmAndReopen_data() {
        QTest::addColumn<bool>("lotw");
        QTest::newRow("LoTW Download") << true;
        QTest::newRow("eQSL Download") << false;
    }
    void downloadConfirmAndReopen() {
        QFETCH(bool, lotw);
        // The log field that marks a QSO confirmed by the service; a confirmed QSO holds -1 in it.
        const QString flag = lotw ? "LoTWRec" : "QSLReceQSLcc";
        const QString service = lotw ? "LoTW" : "eQSL";
        TestProfile profile(0);
        simulator.writeServiceSettings(profile.programFolder());
        LogFile log(profile.profile().databaseFile);
        // K1ABC at 13:00 on 40M CW matches the first record exactly and should never be listed as
        // unmatched.
        const qint64 matched = log.insert("Log_Main", {"K1ABC", "2026-03-01", "13:00:00", 7, "CW"});
        // The log holds N0CALL at 12:00 while the service sends N0CALL/P at 12:02, so this QSO is
        // only offered as a candidate and is not confirmed by the download.
        const qint64 portable =
            log.insert("Log_Main", {"N0CALL", "2026-03-01", "12:00:00", 14, "FT8"});
        QVERIFY(simulator.serve(
            served(lotw, {record(lotw, "K1ABC", "40M", "CW", "20260301", "1300"),
                          record(lotw, "N0CALL/P", "20M", "FT8", "20260301", "1202"),
                          record(lotw, "K9ZZ", "20M", "FT8", "20260105", "0930")})));

        HostConfig config;
        MainWindow window(config);
        window.show();
        // Tab 1 is the LoTW download and tab 2 the eQSL download.
        clickTab(window, lotw ? 1 : 2);
        auto* reopen = Control<QPushButton>(window, lotw ? "btnUnmatchedLoTW" : "btnUnmatchedeQSL");
        // Before any download has left unmatched confirmations there is nothing to reopen.
        QVERIFY(!reopen->isEnabled());
        Control<QCheckBox>(window, "cbUpdateloc")->setChecked(true);
        QTest::mouseClick(Control<QPushButton>(window, "btnAction"), Qt::LeftButton);

        // The download did what it always did, and opened the window beside the main window.
        QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join('\n')));
        // The exact match was written by the download itself, before the window was involved.
        QCOMPARE(log.field("Log_Main", matched, flag).toInt(), -1);
        // The unmatched list goes to a file per service, which the download opens once in the text
        // editor.
        const QString listFile = ProgramFile(service + "ErrorList.txt");
        QCOMPARE(opened_.size(), 1);
        // QFileInfo comparison accepts the same file spelled by a different path.
        QVERIFY(QFileInfo(opened_.first()) == QFileInfo(listFile));
        auto* unmatched = Control<QWidget>(window, "frmUnmatched");
        QVERIFY(unmatched->isVisible());
        QVERIFY(unmatched->isWindow());
        QVERIFY(!unmatched->isModal());
        QCOMPARE(unmatched->windowTitle(), QStringLiteral("Unmatched confirmations"));
        auto* list = Control<QTreeWidget>(*unmatched, "tvUnmatched");
        auto* confirm = Control<QPushButton>(*unmatched, "btnConfirmSelected");
        // Only the two records without an exact match are listed, in the order the service sent
        // them.
        QCOMPARE(confirmationCalls(list), QStringList({"N0CALL/P", "K9ZZ"}));
        QTreeWidgetItem* row = list->topLevelItem(0);
        // The first six columns: service, date, time as HH:mm, call, band, mode; the seventh
        // column holds the reason a candidate is offered.
        QCOMPARE(rowTexts(row).mid(0, 6),
                 QStringList({service, "2026-03-01", "12:02", "N0CALL/P", "20M", "FT8"}));
        QCOMPARE(row->childCount(), 1);
        QTreeWidgetItem* candidate = row->child(0);
        QCOMPARE(rowTexts(candidate), QStringList({"Log_Main", "2026-03-01", "12:00", "N0CALL",
                                                   "20M", "FT8", "same call without /P"}));
        // K9ZZ has no QSO in the log at all, so its only child is a text row.
        QCOMPARE(list->topLevelItem(1)->child(0)->text(0),
                 QStringLiteral("No likely QSO in the log set"));
        // That text row has no check box, so it can never be ticked and confirmed.
        QVERIFY(!(list->topLevelItem(1)->child(0)->flags() & Qt::ItemIsUserCheckable));
        // The confirm button stays disabled until a candidate is ticked.
        QVERIFY(!confirm->isEnabled());

        candidate->setCheckState(0, Qt::Checked);
        QVERIFY(confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);

        // The row action of the download, the confirmation gone from the window and the file.
        QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join('\n')));
        // Confirming from the window sets the same flag as the download does for a matched QSO.
        QCOMPARE(log.field("Log_Main", portable, flag).toInt(), -1);
        QCOMPARE(log.field("Log_Main", portable, "Grid").toString(),
                 lotw ? QStringLiteral("FN42AB") : QString());
        QCOMPARE(confirmationCalls(list), QStringList{"K9ZZ"});
        QCOMPARE(Control<QLabel>(*unmatched, "lbUnmatched")->text(),
                 QStringLiteral("Confirmed: 1 QSO"));
        QFile listed(listFile);
        QVERIFY(listed.open(QIODevice::ReadOnly));
        const QByteArray left = listed.readAll();
        // The confirmed N0CALL/P line is gone from the file and K9ZZ remains.
        QVERIFY2(left.contains("K9ZZ") && !left.contains("N0CALL"), left.constData());
        // One CRLF-ended line is left, the K9ZZ confirmation alone.
        QCOMPARE(left.count("\r\n"), 1);

        // "Close" leaves the rest; "Unmatched…" shows it again.
        QTest::mouseClick(Control<QPushButton>(*unmatched, "btnCloseUnmatched"), Qt::LeftButton);
        QVERIFY(!unmatched->isVisible());
        // Closing the window makes the remaining confirmations reachable again from the tab's
        // button.
        QVERIFY(reopen->isEnabled());
        QTest::mouseClick(reopen, Qt::LeftButton);
        QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join('\n')));
        QVERIFY(unmatched->isVisible());
        // Reopening shows what was left, not the list as first downloaded.
        QCOMPARE(confirmationCalls(list), QStringList{"K9ZZ"});
        unmatched->close();
        window.close();
    }

    // The window holds the lists of both services; a new list of one replaces only its own
    // rows, and a confirmation resolved for one service leaves the other's equal one alone.
    void bothServicesInOneWindow() {
        ReportQso qso;
        qso.call = QStringLiteral("K9ZZ");
        qso.qsoDate = QDate(2026, 1, 5);
        Candidate candidate;
        candidate.table = QStringLiteral("Log_Main");
        candidate.key = 7;
        // Built directly, without a main window or a download, to check only the list's
        // bookkeeping.
        UnmatchedWindow window;
        window.showConfirmations(ReportForm::Lotw, {{ReportForm::Lotw, "Home", qso, {candidate}}});
        window.showConfirmations(ReportForm::Eqsl, {{ReportForm::Eqsl, "Home", qso, {candidate}},
                                                    {ReportForm::Eqsl, "Home", qso, {}}});
        // The second eQSL list replaces the two eQSL rows with one, so one LoTW row and one eQSL
        // row remain.
        window.showConfirmations(ReportForm::Eqsl, {{ReportForm::Eqsl, "Home", qso, {candidate}}});
        auto* list = Control<QTreeWidget>(window, "tvUnmatched");
        QCOMPARE(list->topLevelItemCount(), 2);

        // Row 1 is the eQSL confirmation; its single candidate is ticked.
        list->topLevelItem(1)->child(0)->setCheckState(0, Qt::Checked);
        const QList<TickedCandidate> ticked = window.ticked();
        QCOMPARE(ticked.size(), 1);
        QCOMPARE(ticked[0].form, ReportForm::Eqsl);
        // The ticked candidate carries its service and its key from the Candidate given to
        // showConfirmations.
        QCOMPARE(ticked[0].candidate.key.toInt(), 7);
        ConfirmOutcome outcome;
        outcome.confirmed = 1;
        outcome.resolved[ReportForm::Eqsl] << qso;
        // The eQSL resolution removes only the eQSL row, even though the LoTW row holds an equal
        // QSO.
        window.showConfirmed(outcome);
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("LoTW"));
    }

    // The picture in the README: a LoTW download whose unmatched confirmations show each rule.
    void picture() {
        TestProfile profile(0);
        simulator.writeServiceSettings(profile.programFolder());
        LogFile log(profile.profile().databaseFile);
        // DL1ABC at 18:15 is matched against DL/DL1ABC/P at 18:17, a call with prefix and suffix
        // added.
        log.insert("Log_Main", {"DL1ABC", "2026-03-01", "18:15:00", 14, "FT8"});
        // N0CALL at 23:58 on 1 March against 00:02 on 2 March: 4 minutes apart across midnight
        // UTC.
        log.insert("Log_Main", {"N0CALL", "2026-03-01", "23:58:00", 7, "CW"});
        // Kept in a second table, with mode DATA against the service's FT8.
        log.insert("Log_Portable", {"OK1PS", "2026-02-12", "19:00:00", 10, "DATA"});
        // Two G4XYZ QSOs, at 10:00 and 10:12, around the service's 10:05 USB, so the confirmation
        // gets two candidates.
        log.insert("Log_Main", {"G4XYZ", "2026-02-20", "10:00:00", 21, "SSB"});
        log.insert("Log_Main", {"G4XYZ", "2026-02-20", "10:12:00", 21, "SSB"});
        QVERIFY(simulator.serve(
            served(true, {record(true, "DL/DL1ABC/P", "20M", "FT8", "20260301", "1817"),
                          record(true, "N0CALL", "40M", "CW", "20260302", "0002"),
                          record(true, "OK1PS", "30M", "FT8", "20260212", "1903"),
                          record(true, "G4XYZ", "15M", "USB", "20260220", "1005"),
                          record(true, "K9ZZ", "20M", "FT8", "20260105", "0930")})));

        HostConfig config;
        MainWindow window(config);
        window.show();
        clickTab(window, 1);
        QTest::mouseClick(Control<QPushButton>(window, "btnAction"), Qt::LeftButton);
        auto* unmatched = Control<QWidget>(window, "frmUnmatched");
        QVERIFY(unmatched->isVisible());
        auto* list = Control<QTreeWidget>(*unmatched, "tvUnmatched");
        QCOMPARE(confirmationCalls(list),
                 QStringList({"DL/DL1ABC/P", "N0CALL", "OK1PS", "G4XYZ", "K9ZZ"}));
        // Column 6 is the reason shown for the candidate.
        QCOMPARE(list->topLevelItem(1)->child(0)->text(6),
                 QStringLiteral("logged on the previous UTC day, 4 min apart"));
        QCOMPARE(list->topLevelItem(2)->child(0)->text(6),
                 QStringLiteral("same mode group: DATA ~ FT8"));
        QCOMPARE(list->topLevelItem(3)->childCount(), 2);
        // Two candidates are ticked so the picture shows ticked rows.
        list->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
        list->topLevelItem(3)->child(0)->setCheckState(0, Qt::Checked);

        const QImage shot = unmatched->grab().toImage();
        QVERIFY(!shot.isNull());
        // Every column shows its whole text: the list is as wide as it needs to be.
        QVERIFY(list->header()->length() <= list->viewport()->width() + 1);
        // The picture is always saved in the working folder; the docs copy is written only when
        // QSLSYNC_UPDATE_DOCS is set.
        const QString file = QDir::currentPath() + QStringLiteral("/unmatched-window.png");
        QVERIFY2(shot.save(file), qPrintable(file));
        if (qEnvironmentVariableIsSet("QSLSYNC_UPDATE_DOCS"))
            QVERIFY(shot.save(qEnvironmentVariable("QSLSYNC_SOURCE_DIR") +
                              QStringLiteral("/docs/images/unmatched-window.png")));
        unmatched->close();
        window.close();
    }
};

// QTEST_MAIN creates a QApplication, which the windows in these tests need.
QTEST_MAIN(TestUnmatchedWindow)
#include "tst_unmatchedwindow.moc"
