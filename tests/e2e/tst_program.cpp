// The real program started as a process on a test profile, on an X server of its own, where
// the window system shows the captions as the user sees them.
#include "TestProfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace qslsync;

namespace {

// Xvfb on a display number it picks itself; stopped with the object.
class XServer {
public:
    XServer() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return;
        process_.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                 QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                 QStringLiteral("-screen"), QStringLiteral("0"),
                                 QStringLiteral("1024x768x24")});
        // Xvfb writes the display number once it accepts clients.
        while (display_.isEmpty() && process_.waitForReadyRead(10000))
            if (process_.canReadLine())
                display_ = QLatin1Char(':') + QString::fromLatin1(process_.readLine().trimmed());
    }
    ~XServer() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    QString display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

struct ShownWindow {
    QString title;
    QSize size;
};

// The program's top-level windows on the display, as the window system names them.
QList<ShownWindow> programWindows(const QString& display) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display,
                                            QStringLiteral("-root"), QStringLiteral("-tree")});
    info.waitForFinished(10000);
    static const QRegularExpression line(
        QLatin1String(R"re(^\s*0x[0-9a-f]+ "(.*)": \("qslsync" "qslsync"\)\s+(\d+)x(\d+)\+)re"));
    QList<ShownWindow> windows;
    for (const QString& text : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (const QRegularExpressionMatch match = line.match(text); match.hasMatch())
            windows.append(
                {match.captured(1), {match.captured(2).toInt(), match.captured(3).toInt()}});
    return windows;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The caption is the current log's name as it stands, with no program name added; without a
    // log name the window shows the program's name, and so do the titles of its message boxes.
    void captionIsTheLogName_data() {
        QTest::addColumn<bool>("installPath");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("boxTitle"); // empty: no box expected
        QTest::newRow("log name") << true << "Main"
                                  << "";
        QTest::newRow("no install path, so no log name, and an error box") << false << "QSL Sync"
                                                                           << "QSL Sync";
    }
    void captionIsTheLogName() {
        QFETCH(bool, installPath);
        QFETCH(QString, caption);
        QFETCH(QString, boxTitle);
        if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
            QSKIP("xwininfo (x11-utils) is not installed; ./scripts/test installs it");
        XServer server;
        if (server.display().isEmpty())
            QSKIP("Xvfb could not be started; ./scripts/test installs it");

        TestProfile profile(10);
        if (!installPath) {
            QSettings registry(profile.profile().registryFile, QSettings::IniFormat);
            registry.remove(QStringLiteral("Morvex_Log3/InstallPath"));
        }
        // The program keeps lotw.ini next to itself: a copy in the profile's program folder.
        const QString program = profile.programFolder() + QStringLiteral("qslsync");
        QVERIFY(QFile::copy(BinaryFolder() + QStringLiteral("/qslsync"), program));

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), server.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // No credential store: the program must not wait for one.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + profile.root() + QStringLiteral("/none"));
        process.setProcessEnvironment(environment);
        process.start(program, {});
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));

        const QSize mainSize(457, 335);
        QList<ShownWindow> windows;
        const auto mainWindowShown = [&] {
            windows = programWindows(server.display());
            for (const ShownWindow& window : windows)
                if (window.size == mainSize)
                    return boxTitle.isEmpty() || windows.size() > 1;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(mainWindowShown(), 20000);
        process.kill();
        process.waitForFinished();

        QStringList others;
        for (const ShownWindow& window : windows) {
            if (window.size == mainSize)
                QCOMPARE(window.title, caption);
            else
                others << window.title;
        }
        QCOMPARE(others, boxTitle.isEmpty() ? QStringList() : QStringList{boxTitle});
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
