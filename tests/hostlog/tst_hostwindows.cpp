// The host logger's windows as the program reaches them: found anew each time, and clicked to make
// the host logger show what a run changed.
#include "SeamGuard.h"
#include "TestClock.h"
#include "TestHostWindows.h"
#include "hostlog/HostWindows.h"
#include "hostlog/RefreshHostLog.h"

#include <QtTest>

using namespace qslsync;

class TestHostWindowsRefresh : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refreshHostLogClicksFourTimesWithPauses_data() {
        QTest::addColumn<bool>("selectorPresent");
        QTest::addColumn<int>("delivered");
        QTest::newRow("host logger running") << true << 4;
        QTest::newRow("host logger closed") << false << 0;
    }
    void refreshHostLogClicksFourTimesWithPauses() {
        QFETCH(bool, selectorPresent);
        QFETCH(int, delivered);
        // A TestClock in manual mode starts at 5000 ticks, with a ClockAdvancer attached, and the
        // pauses between clicks are read from its ticks.
        TestClock clock(TestClock::Ticks::Manual, 5000);
        const SeamGuard clockInPlace(Clock::setCurrent, &clock);
        ClockAdvancer advancer(clock);
        TestHostWindows windows;
        // Without a selector text, the fake windows report no running host logger. RefreshHostLog
        // still clicks four times, but none of the clicks is delivered.
        if (selectorPresent)
            windows.selector = QStringLiteral("Main");
        const SeamGuard hostInPlace(HostWindows::setCurrent, &windows);

        RefreshHostLog();

        QCOMPARE(windows.delivered, delivered);
        QCOMPARE(windows.clickTicks.size(), std::size_t(4));
        for (std::size_t i = 1; i < windows.clickTicks.size(); ++i) {
            // Ticks are unsigned 32-bit values, so the difference stays right across a wrap. Each
            // gap must be at least 1000 and under 2000 ticks.
            const std::uint32_t pause = windows.clickTicks[i] - windows.clickTicks[i - 1];
            QVERIFY2(pause >= 1000 && pause < 2000, qPrintable(QString::number(pause)));
        }
        // No pause after the fourth click.
        QCOMPARE(clock.ticks, windows.clickTicks.back());
    }

    void hostWindowsFindNothingWithoutWindows() {
#ifdef Q_OS_WIN
        QSKIP("the real host windows are searched on Windows");
#endif
        // Off Windows, the real HostWindows finds no window, so neither the selector text nor the
        // click gives a value that tests true.
        QVERIFY(!HostWindows::current().logSelectorText());
        QVERIFY(!HostWindows::current().clickLogSelector());
    }
};

QTEST_GUILESS_MAIN(TestHostWindowsRefresh)
#include "tst_hostwindows.moc"
