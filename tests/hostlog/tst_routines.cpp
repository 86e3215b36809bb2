/*
 * Tests Delay, RunAndWait, RefreshHostLog, the default HostWindows, ShowListInTextEditor and
 * OpenInTextEditor. Time is controlled by Clock subclasses that install themselves with
 * Clock::setCurrent when built and remove themselves when destroyed, so each one lives inside a
 * single test. ClockAdvancer moves a ManualClock 100 ms on each pass of the event loop, so the
 * length of a wait can be read in ticks. Before each test, init gives it a fresh temporary program
 * folder and collects editor openings in opened_; cleanup then resets both hooks.
 */
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/Delay.h"
#include "core/Error.h"
#include "core/RunAndWait.h"
#include "core/TextEditor.h"
#include "hostlog/HostWindows.h"
#include "hostlog/RefreshHostLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <vector>

using namespace qslsync;

namespace {

// A tick count that moves only when the test moves it, installed for the object's lifetime.
class ManualClock : public Clock {
public:
    // Becomes the current clock for its whole lifetime, and the destructor clears it, so the
    // global never points at a destroyed clock.
    explicit ManualClock(std::uint32_t start) : now(start) { Clock::setCurrent(this); }
    ~ManualClock() override { Clock::setCurrent(nullptr); }
    std::uint32_t tickCount() const override {
        // Counts every read; the counter is mutable because tickCount is const.
        ++reads;
        return now;
    }

    // Public so the test and ClockAdvancer can move it directly; it is unsigned, so adding to it
    // wraps modulo 2^32.
    std::uint32_t now;
    mutable int reads = 0;
};

// Moves the clock 100 ms forward each time the event loop runs, so that a Delay sees time pass
// only while it handles events, and its length can be read off the clock.
class ClockAdvancer {
public:
    explicit ClockAdvancer(ManualClock& clock) {
        timer_.setInterval(0);
        // The interval 0 timer fires once per event-loop pass. The lambda holds the clock by
        // reference, so the advancer is declared after the clock and is destroyed first.
        QObject::connect(&timer_, &QTimer::timeout, [&clock] { clock.now += 100; });
        timer_.start();
    }

private:
    QTimer timer_;
};

// The real passing of time, seen through a tick count that starts just before the wrap.
class WrappingRealClock : public Clock {
public:
    WrappingRealClock() {
        elapsed_.start();
        Clock::setCurrent(this);
    }
    ~WrappingRealClock() override { Clock::setCurrent(nullptr); }
    std::uint32_t tickCount() const override {
        ++reads;
        // Unsigned arithmetic wraps: at 0 ms this gives 0xFFFFFFCD, and at 51 ms it gives 0, so a
        // 200 ms wait straddles the wrap.
        return 0xFFFFFFFFu - 50 + static_cast<std::uint32_t>(elapsed_.elapsed());
    }

    mutable int reads = 0;

private:
    QElapsedTimer elapsed_;
};

// A host logger whose log selector is there or not; records the clock at each click asked for.
class StandInHostWindows : public HostWindows {
public:
    StandInHostWindows(const ManualClock& clock, bool selectorPresent)
        : clock_(clock), selectorPresent_(selectorPresent) {
        // Becomes the HostWindows system for its lifetime, and the destructor clears it.
        HostWindows::setSystem(this);
    }
    ~StandInHostWindows() override { HostWindows::setSystem(nullptr); }
    std::optional<QString> logSelectorText() override { return std::nullopt; }
    bool clickLogSelector() override {
        // Every attempt is recorded, including failed ones, so the pauses can be checked whether
        // or not the selector exists.
        clickTicks.push_back(clock_.now);
        if (selectorPresent_)
            ++delivered;
        return selectorPresent_;
    }

    std::vector<std::uint32_t> clickTicks;
    int delivered = 0;

private:
    const ManualClock& clock_;
    bool selectorPresent_;
};

// A file that cannot be opened reads as empty.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TestRoutines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // A fresh folder for each test, so no test sees another's files.
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        // Files that the routines under test write go into this per-test folder.
        SetProgramFolder(folder_->path());
        opened_.clear();
        // Editor openings are captured here instead of starting a program.
        SetTextEditorOpener([this](const QString& path) { opened_.append(path); });
    }
    void cleanup() {
        SetTextEditorOpener({});
        SetProgramFolder({});
    }

    void delayOfZeroHandlesPendingEventsOnce() {
        ManualClock clock(1000);
        int runs = 0;
        QMetaObject::invokeMethod(
            this, [&runs] { ++runs; }, Qt::QueuedConnection);
        // No advancer runs here, so the clock stays at 1000; the queued lambda must still run
        // exactly once.
        Delay(0);
        QCOMPARE(runs, 1);
        QCOMPARE(clock.now, 1000u);
    }

    void delayAcrossTheTickWrapWaitsTheFullTime() {
        // 256 ms before the wrap: a start plus 1000 that overflows must neither end the wait at
        // once nor make it last until the tick count comes round again.
        ManualClock clock(0xFFFFFF00u);
        ClockAdvancer advancer(clock);
        Delay(1000);
        // Unsigned subtraction undoes the wrap. For example, an end at 0x0000034C gives 0x34C -
        // 0xFFFFFF00 = 0x44C, which is 1100.
        const std::uint32_t waited = clock.now - 0xFFFFFF00u;
        // The upper bound catches a wait that lasts until the tick count comes round again.
        QVERIFY2(waited >= 1000 && waited < 2000, qPrintable(QString::number(waited)));
    }

    void delaySleepsInsteadOfSpinning() {
        // A spinning wait reads the tick count thousands of times in 200 ms; a wait on a timer
        // reads it once per wake-up.
        WrappingRealClock clock;
        Delay(200);
        // Fewer than 20 reads during 200 ms of real time rules out polling in a busy loop.
        QVERIFY2(clock.reads < 20, qPrintable(QString::number(clock.reads)));
    }

    void runAndWaitReportsWhetherTheProgramStarted() {
        // A program that cannot start reports started false and exit code -1.
        const ProgramRun missing =
            RunAndWait(QStringLiteral("/nonexistent/qslsync-no-such-program"), {});
        QVERIFY(!missing.started);
        QCOMPARE(missing.exitCode, -1);
        const ProgramRun succeeded = RunAndWait(QStringLiteral("/bin/true"), {});
        QVERIFY(succeeded.started);
        QCOMPARE(succeeded.exitCode, 0);
        const ProgramRun failed =
            RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
        QVERIFY(failed.started);
        QCOMPARE(failed.exitCode, 3);
    }

    void runAndWaitPassesArgumentsUnchangedAndWaitsForTheEnd() {
        // The program writes its file only after a pause: it is there once RunAndWait returns.
        const QString record = folder_->filePath(QStringLiteral("arguments.txt"));
        // The arguments contain spaces, backslashes, quotes, shell metacharacters and an empty
        // string; each must arrive as its own argument.
        const QStringList arguments{QStringLiteral("C:\\My Logs\\log one.adi"),
                                    QStringLiteral("\"quoted\" location"),
                                    QStringLiteral("$HOME;ls"), QString()};
        // With sh -c, the first argument after the script becomes $0 (the record path) and the
        // rest become $@. printf writes each of them followed by '|', so the empty argument shows
        // as the final "||".
        const QString script = QStringLiteral("sleep 0.3; printf '%s|' \"$@\" > \"$0\"");
        QVERIFY(RunAndWait(QStringLiteral("/bin/sh"),
                           QStringList{QStringLiteral("-c"), script, record} + arguments)
                    .started);
        QCOMPARE(readAll(record),
                 QByteArray("C:\\My Logs\\log one.adi|\"quoted\" location|$HOME;ls||"));
    }

    void runAndWaitHandlesNoEventsWhileWaiting() {
        int runs = 0;
        QMetaObject::invokeMethod(
            this, [&runs] { ++runs; }, Qt::QueuedConnection);
        QVERIFY(RunAndWait(QStringLiteral("/bin/true"), {}).started);
        // RunAndWait does not process events while it waits, so the queued call is still pending
        // here.
        QCOMPARE(runs, 0);
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    // The click count is four in both rows; delivered counts only the clicks that reached a
    // present selector.
    void refreshHostLogClicksFourTimesWithPauses_data() {
        QTest::addColumn<bool>("selectorPresent");
        QTest::addColumn<int>("delivered");
        QTest::newRow("host logger running") << true << 4;
        QTest::newRow("host logger closed") << false << 0;
    }
    void refreshHostLogClicksFourTimesWithPauses() {
        QFETCH(bool, selectorPresent);
        QFETCH(int, delivered);
        ManualClock clock(5000);
        // Each event-loop pass adds 100 ms, so the pauses between clicks can be measured in ticks.
        ClockAdvancer advancer(clock);
        StandInHostWindows windows(clock, selectorPresent);

        RefreshHostLog();

        QCOMPARE(windows.delivered, delivered);
        QCOMPARE(windows.clickTicks.size(), std::size_t(4));
        for (std::size_t i = 1; i < windows.clickTicks.size(); ++i) {
            // Unsigned subtraction keeps each pause correct even across a wrap.
            const std::uint32_t pause = windows.clickTicks[i] - windows.clickTicks[i - 1];
            QVERIFY2(pause >= 1000 && pause < 2000, qPrintable(QString::number(pause)));
        }
        // No pause after the fourth click.
        QCOMPARE(clock.now, windows.clickTicks.back());
    }

    void hostWindowsFindNothingWithoutWindows() {
#ifdef Q_OS_WIN
        QSKIP("the real host windows are searched on Windows");
#endif
        // Outside Windows, the default system finds no selector text and reports that no click was
        // made.
        QVERIFY(!HostWindows::system().logSelectorText());
        QVERIFY(!HostWindows::system().clickLogSelector());
    }

    void showErrorListLeavesFilesAloneForAnEmptyList() {
        // A file from an earlier run must survive an empty list unchanged.
        const QString earlier = folder_->filePath(QStringLiteral("eQSLErrorList.txt"));
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("from an earlier run\r\n");
        file.close();

        ShowListInTextEditor({}, QStringLiteral("eQSLErrorList.txt"));
        // For an empty list, no LoTW file is created and no editor is opened.
        ShowListInTextEditor({}, QStringLiteral("LoTWErrorList.txt"));

        QCOMPARE(readAll(earlier), QByteArray("from an earlier run\r\n"));
        QVERIFY(!QFile::exists(folder_->filePath(QStringLiteral("LoTWErrorList.txt"))));
        QVERIFY(opened_.isEmpty());
    }

    void showErrorListWritesTheLinesAndOpensThem() {
        const QString path = folder_->filePath(QStringLiteral("LoTWErrorList.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The old content is longer than the new, so the comparison below shows that the file is
        // truncated and not partly overwritten.
        file.write("a much longer list from an earlier run\r\nsecond line\r\nthird line\r\n");
        file.close();

        ShowListInTextEditor({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                             QStringLiteral("LoTWErrorList.txt"));

        // Lines end in CRLF, one per item.
        QCOMPARE(readAll(path), QByteArray("a\r\nb\r\nc\r\n"));
        // The opener receives the path with native separators.
        QCOMPARE(opened_, QStringList{QDir::toNativeSeparators(path)});
    }

    void showErrorListFailsNamingTheFileAndOpensNothing() {
        // The parent folder does not exist, so writing fails; the error must name the full path
        // with forward slashes.
        SetProgramFolder(folder_->filePath(QStringLiteral("missing/folder")));
        try {
            ShowListInTextEditor({QStringLiteral("a")}, QStringLiteral("LoTWErrorList.txt"));
            QFAIL("no error for a file that cannot be written");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QStringLiteral("missing/folder/LoTWErrorList.txt")),
                     qPrintable(error.message()));
        }
        QVERIFY(opened_.isEmpty());
    }

#ifndef Q_OS_WIN
    void openInTextEditorPassesThePathAsOneArgument() {
        // A stand-in for the desktop's opener, first in PATH, records what it was given.
        SetTextEditorOpener({});
        const QString bin = folder_->filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString record = folder_->filePath(QStringLiteral("opened.txt"));
        QFile opener(bin + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The script writes the argument count and the first argument to a .part file, then
        // renames it, so the record appears only once it is complete.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$QSLSYNC_OPENED.part\"\n"
                     "mv \"$QSLSYNC_OPENED.part\" \"$QSLSYNC_OPENED\"\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        qputenv("QSLSYNC_OPENED", QFile::encodeName(record));

        OpenInTextEditor(QStringLiteral("/tmp/My Logs/LoTW Error List.txt"));

        // Checks repeatedly, processing events, until the record appears or the wait times out.
        QTRY_VERIFY(QFile::exists(record));
        qputenv("PATH", path);
        // A count of 1 shows that the path with spaces arrived as a single argument.
        QCOMPARE(readAll(record), QByteArray("1\n/tmp/My Logs/LoTW Error List.txt\n"));
    }
#endif

private:
    // Replaced in each init, which deletes the previous test's folder.
    std::unique_ptr<QTemporaryDir> folder_;
    QStringList opened_;
};

QTEST_GUILESS_MAIN(TestRoutines)
#include "tst_routines.moc"
