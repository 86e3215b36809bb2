/*
 * Tests the core routines for waiting, running programs and showing lists in a text editor, each
 * against a throwaway folder. Before every test, init makes a new temporary folder the program
 * folder and replaces the text-editor opener with a recorder, so no real editor starts. cleanup
 * puts those seams back after the test. The Delay tests also install a TestClock for the length of
 * one test through a SeamGuard, so the tick count they check is one the test sets and reads.
 */
#include "SeamGuard.h"
#include "TestClock.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/Delay.h"
#include "core/Error.h"
#include "core/RunAndWait.h"
#include "core/TextEditor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <vector>

using namespace qslsync;

namespace {

// A file that cannot be opened reads as an empty array, so a missing file and an empty file
// compare the same.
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
        // ShowListInTextEditor writes its lists here, so the tests can read them from the
        // temporary folder.
        seams_.replace(SetProgramFolder, folder_->path());
        opened_.clear();
        // The opener only records the path it is given; tests compare opened_ to see whether, and
        // what, would have been opened.
        seams_.replace(SetTextEditorOpener, [this](const QString& path) { opened_.append(path); });
    }
    // Runs after every test and undoes the replacements made in init, so the next init starts from
    // the real seams.
    void cleanup() { seams_.restore(); }

    void delayOfZeroHandlesPendingEventsOnce() {
        TestClock clock(TestClock::Ticks::Manual, 1000);
        const SeamGuard clockInPlace(Clock::setCurrent, &clock);
        int runs = 0;
        QMetaObject::invokeMethod(
            this, [&runs] { ++runs; }, Qt::QueuedConnection);
        Delay(0);
        // Delay(0) must still run the queued call exactly once. With manual ticks nothing moves
        // the clock, so the unchanged 1000 shows it returned without waiting.
        QCOMPARE(runs, 1);
        QCOMPARE(clock.ticks, 1000u);
    }

    void delayAcrossTheTickWrapWaitsTheFullTime() {
        // 256 ms before the wrap: a start plus 1000 that overflows must neither end the wait at
        // once nor make it last until the tick count comes round again.
        TestClock clock(TestClock::Ticks::Manual, 0xFFFFFF00u);
        const SeamGuard clockInPlace(Clock::setCurrent, &clock);
        ClockAdvancer advancer(clock);
        Delay(1000);
        // The subtraction is unsigned, so it wraps as the clock does. For example, ending at 0x2E8
        // gives 0x100 + 0x2E8 = 1000.
        const std::uint32_t waited = clock.ticks - 0xFFFFFF00u;
        // A wait that ends at once gives 0, and one that lasts until the count comes round again
        // gives far more than 2000.
        QVERIFY2(waited >= 1000 && waited < 2000, qPrintable(QString::number(waited)));
    }

    void delaySleepsInsteadOfSpinning() {
        // A spinning wait reads the tick count thousands of times in 200 ms; a wait on a timer
        // reads it once per wake-up.
        const TestClock clock(TestClock::Ticks::Real, 0xFFFFFFFFu - 50);
        const SeamGuard clockInPlace(Clock::setCurrent, &clock);
        Delay(200);
        QVERIFY2(clock.reads < 20, qPrintable(QString::number(clock.reads)));
    }

    void runAndWaitReportsWhetherTheProgramStarted() {
        // A program that cannot be started reports started as false and exit code -1, rather than
        // a failed run.
        const ProgramRun missing =
            RunAndWait(QStringLiteral("/nonexistent/qslsync-no-such-program"), {});
        QVERIFY(!missing.started);
        QCOMPARE(missing.exitCode, -1);
        const ProgramRun succeeded = RunAndWait(QStringLiteral("/bin/true"), {});
        QVERIFY(succeeded.started);
        QCOMPARE(succeeded.exitCode, 0);
        // The exit code is passed through as it is, not reduced to success or failure.
        const ProgramRun failed =
            RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
        QVERIFY(failed.started);
        QCOMPARE(failed.exitCode, 3);
    }

    void runAndWaitPassesArgumentsUnchangedAndWaitsForTheEnd() {
        // The program writes its file only after a pause: it is there once RunAndWait returns.
        const QString record = folder_->filePath(QStringLiteral("arguments.txt"));
        // Backslashes, spaces, quotes, shell characters and an empty string must each arrive as
        // exactly one argument.
        const QStringList arguments{QStringLiteral("C:\\My Logs\\log one.adi"),
                                    QStringLiteral("\"quoted\" location"),
                                    QStringLiteral("$HOME;ls"), QString()};
        // With sh -c, the record path becomes $0 and the arguments become $1 onward. Each is
        // printed followed by '|', so the empty last argument yields the closing "||".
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
        // RunAndWait must not run the queued call while it waits; the call runs only on the
        // explicit processEvents below.
        QCOMPARE(runs, 0);
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }

    void showErrorListLeavesFilesAloneForAnEmptyList() {
        const QString earlier = folder_->filePath(QStringLiteral("eQSLErrorList.txt"));
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("from an earlier run\r\n");
        file.close();

        ShowListInTextEditor({}, QStringLiteral("eQSLErrorList.txt"));
        ShowListInTextEditor({}, QStringLiteral("LoTWErrorList.txt"));

        // An empty list leaves an earlier file as it was, creates no file, and opens nothing.
        QCOMPARE(readAll(earlier), QByteArray("from an earlier run\r\n"));
        QVERIFY(!QFile::exists(folder_->filePath(QStringLiteral("LoTWErrorList.txt"))));
        QVERIFY(opened_.isEmpty());
    }

    void showErrorListWritesTheLinesAndOpensThem() {
        const QString path = folder_->filePath(QStringLiteral("LoTWErrorList.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a much longer list from an earlier run\r\nsecond line\r\nthird line\r\n");
        file.close();

        ShowListInTextEditor({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                             QStringLiteral("LoTWErrorList.txt"));

        // The longer earlier content is gone, so the file is rewritten from the start, with CRLF
        // after every line.
        QCOMPARE(readAll(path), QByteArray("a\r\nb\r\nc\r\n"));
        // The editor gets the path with native separators.
        QCOMPARE(opened_, QStringList{QDir::toNativeSeparators(path)});
    }

    void showErrorListFailsNamingTheFileAndOpensNothing() {
        // The program folder does not exist, so the list file cannot be created.
        const SeamGuard missingFolder(SetProgramFolder,
                                      folder_->filePath(QStringLiteral("missing/folder")));
        try {
            ShowListInTextEditor({QStringLiteral("a")}, QStringLiteral("LoTWErrorList.txt"));
            QFAIL("no error for a file that cannot be written");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QStringLiteral("missing/folder/LoTWErrorList.txt")),
                     qPrintable(error.message()));
        }
        // Nothing is opened, so the failure comes before the editor is asked.
        QVERIFY(opened_.isEmpty());
    }

#ifndef Q_OS_WIN
    void openInTextEditorPassesThePathAsOneArgument() {
        // A stand-in for the desktop's opener, first in PATH, records what it was given.
        const SeamGuard realEditor(SetTextEditorOpener, TextEditorOpener());
        const QString bin = folder_->filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString record = folder_->filePath(QStringLiteral("opened.txt"));
        QFile opener(bin + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // Writing to .part and then renaming means QTRY_VERIFY never sees a half-written record.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$QSLSYNC_OPENED.part\"\n"
                     "mv \"$QSLSYNC_OPENED.part\" \"$QSLSYNC_OPENED\"\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Putting bin first in PATH makes this xdg-open the one found.
        const SeamGuard path(EnvironmentVariable("PATH"),
                             QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        const SeamGuard opened(EnvironmentVariable("QSLSYNC_OPENED"), QFile::encodeName(record));

        OpenInTextEditor(QStringLiteral("/tmp/My Logs/LoTW Error List.txt"));

        // Polls, because the record appears only after the opener has run.
        QTRY_VERIFY(QFile::exists(record));
        // "1" is the argument count: a path with spaces must arrive as one argument.
        QCOMPARE(readAll(record), QByteArray("1\n/tmp/My Logs/LoTW Error List.txt\n"));
    }
#endif

private:
    // Replaced in init for each test.
    std::unique_ptr<QTemporaryDir> folder_;
    QStringList opened_;
    // Holds the seams init replaces, until cleanup restores them.
    SeamGuards seams_;
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRoutines)
#include "tst_routines.moc"
