// Start-up time: from the start of a process to the main window's first paint, on a demo
// profile (three logs of 300 QSOs). The child does what main() does (application, style, main
// window, Club Log window, show) and prints the moment of the first paint; the parent times
// from starting the process, so loading the program's libraries counts too.
//
//   bench_startup [RUNS]       RUNS starts (default 10): each time, the median and the slowest
#include "SeamGuard.h"
#include "TestProfile.h"

#include "app/AppStyle.h"
#include "app/ClubLogInfoWindow.h"
#include "app/MainWindow.h"
#include "core/AppPaths.h"
#include "hostlog/HostConfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>

#include <algorithm>
#include <cstdio>

using namespace qslsync;

namespace {

// Ends the application at the window's first paint.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::printf("painted\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

int runChild(int argc, char** argv, const QString& programFolder) {
    QLocale::setDefault(QLocale::c());
    const SeamGuard folder(SetProgramFolder, programFolder);
    HostConfig config;
    QApplication application(argc, argv);
    ApplyCyanNight(application);
    MainWindow mainWindow(config);
    ClubLogInfoWindow clubLogInfo;
    mainWindow.setClubLogInfoWindow(&clubLogInfo);
    FirstPaint firstPaint;
    mainWindow.installEventFilter(&firstPaint);
    mainWindow.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    TestProfile profile(300);
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        QElapsedTimer timer;
        timer.start();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), profile.programFolder()});
        bool painted = false;
        double ms = 0;
        while (!painted && child.waitForReadyRead(10000)) {
            if (child.readAllStandardOutput().contains("painted")) {
                ms = timer.nsecsElapsed() / 1e6;
                painted = true;
            }
        }
        child.waitForFinished(10000);
        if (!painted)
            qFatal("the window was not shown: %s", child.readAllStandardError().constData());
        times.append(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("platform %s, %d starts: median %.0f ms, fastest %.0f ms, slowest %.0f ms\n",
                qgetenv("QT_QPA_PLATFORM").constData(), runs, times.at(times.size() / 2),
                times.first(), times.last());
    return 0;
}
