// The window as a run from the command line has it: which stream and kind each message gets,
// which messages make the workflow count as failed, and progress at most once a second.
#include "SeamGuard.h"
#include "TestClock.h"
#include "app/ConsoleOutput.h"
#include "app/ConsoleUi.h"
#include "hostlog/HostConfig.h"
#include "services/ClubLogUpload.h"

#include <QTest>

using namespace qslsync;

namespace {

// Keeps the lines instead of printing them; "out " or "err " says the stream.
class RecordingOutput : public ConsoleOutput {
public:
    void writeOutput(const QString& line) override { lines << QStringLiteral("out ") + line; }
    void writeError(const QString& line) override { lines << QStringLiteral("err ") + line; }
    QStringList lines;
};

struct Step {
    std::uint32_t afterMs;
    int percent;
};

} // namespace

Q_DECLARE_METATYPE(MessageIcon)
Q_DECLARE_METATYPE(QList<Step>)

class TestConsoleUi : public QObject {
    Q_OBJECT

    HostConfig config_;
    RecordingOutput output_;

private Q_SLOTS:
    void init() {
        config_.logName = QStringLiteral("Main");
        output_.lines.clear();
    }

    void messages_data() {
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("failed");
        QTest::newRow("information") << MessageIcon::Information << "No QSO to send."
                                     << "out lotw-upload: info: No QSO to send." << false;
        QTest::newRow("warning") << MessageIcon::Warning << "LoTW did not accept the upload."
                                 << "err lotw-upload: warning: LoTW did not accept the upload."
                                 << true;
        QTest::newRow("error") << MessageIcon::Error << "File was rejected"
                               << "err lotw-upload: error: File was rejected" << true;
        // The only box without an icon says that a log could not be searched.
        QTest::newRow("no icon") << MessageIcon::None << "Error in K1ABC"
                                 << "err lotw-upload: warning: Error in K1ABC" << true;
        QTest::newRow("several lines, one line")
            << MessageIcon::Warning
            << "LoTW did not accept the upload:\r\n\r\n  Bad file \nNo QSO "
               "was marked as sent.\n"
            << "err lotw-upload: warning: LoTW did not accept the upload: | Bad file | No QSO was "
               "marked as sent."
            << true;
    }
    void messages() {
        QFETCH(MessageIcon, icon);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QFETCH(bool, failed);
        ConsoleUi ui(output_, config_, {});
        ui.beginWorkflow(QStringLiteral("lotw-upload"));
        ui.showMessage(icon, text);
        QCOMPARE(output_.lines, QStringList{line});
        QCOMPARE(ui.failed(), failed);

        // The next workflow starts without the failure.
        ui.beginWorkflow(QStringLiteral("lotw-download"));
        QVERIFY(!ui.failed());
    }

    // Club Log's answer shows in the window's info window: only the accepted upload's line is
    // no failure.
    void clubLogReport() {
        ConsoleUi ui(output_, config_, {});
        ui.beginWorkflow(QStringLiteral("clublog-upload"));
        ui.openClubLogInfo();
        ui.addClubLogInfoLine(ClubLogUploadOkLine());
        ui.closeClubLogInfo();
        QVERIFY(!ui.failed());
        ui.openClubLogInfo();
        ui.addClubLogInfoLine(QStringLiteral("Error Login rejected"));
        ui.addClubLogInfoLine(QStringLiteral("Club Log refused these account details (403)."));
        ui.closeClubLogInfo();
        QVERIFY(ui.failed());
        QCOMPARE(output_.lines,
                 (QStringList{"out clublog-upload: info: Upload to Clublog OK.",
                              "err clublog-upload: error: Error Login rejected",
                              "err clublog-upload: error: Club Log refused these account details "
                              "(403)."}));
    }

    // Nobody is there to answer a preview: the changes are applied, which a line says.
    void previewIsApplied() {
        ConsoleUi ui(output_, config_, {});
        ui.beginWorkflow(QStringLiteral("lotw-download"));
        ChangePreview preview;
        preview.changes.resize(3);
        QVERIFY(ui.confirmPreview(preview));
        QCOMPARE(output_.lines,
                 QStringList{"out lotw-download: info: 3 changes are applied without a preview."});
        QVERIFY(!ui.failed());
    }

    // The window's caption is the log's name; the steps a download shows there for a while are
    // lines of their own.
    void captions() {
        ConsoleUi ui(output_, config_, {});
        ui.beginWorkflow(QStringLiteral("lotw-download"));
        ui.setCaption(QStringLiteral("Waiting download report"));
        ui.setCaption(QStringLiteral("Main"));
        QCOMPARE(output_.lines, QStringList{"out lotw-download: info: Waiting download report"});
    }

    void progress_data() {
        QTest::addColumn<std::uint32_t>("start");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("printed");
        QList<Step> everyTenthSecond;
        for (int percent = 1; percent <= 30; ++percent)
            everyTenthSecond.append({100, percent});
        const QStringList onceASecond{"out w: progress: 10%", "out w: progress: 20%",
                                      "out w: progress: 30%"};
        QTest::newRow("a step every 100 ms") << 5000u << everyTenthSecond << onceASecond;
        QTest::newRow("across the wrap of the tick count")
            << 0xFFFFFFFFu - 1500 << everyTenthSecond << onceASecond;
        QTest::newRow("a short workflow prints none")
            << 0u << QList<Step>{{0, 0}, {300, 40}, {300, 90}, {300, 100}} << QStringList();
        QTest::newRow("the same figure again is no news")
            << 0u << QList<Step>{{1000, 50}, {1000, 50}, {1500, 60}}
            << QStringList{"out w: progress: 50%", "out w: progress: 60%"};
        QTest::newRow("0% at the start is no news")
            << 0u << QList<Step>{{1200, 0}, {100, 3}, {900, 5}}
            << QStringList{"out w: progress: 3%"};
    }
    void progress() {
        QFETCH(std::uint32_t, start);
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, printed);
        TestClock clock(TestClock::Ticks::Manual, start);
        const SeamGuard ticks(Clock::setCurrent, &clock);
        ConsoleUi ui(output_, config_, {});
        ui.beginWorkflow(QStringLiteral("w"));
        for (const Step& step : steps) {
            clock.ticks += step.afterMs;
            ui.setProgress(step.percent);
        }
        QCOMPARE(output_.lines, printed);
    }
};

QTEST_GUILESS_MAIN(TestConsoleUi)
#include "tst_consoleui.moc"
