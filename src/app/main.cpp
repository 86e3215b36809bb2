#include "AppStyle.h"
#include "ClubLogInfoWindow.h"
#include "CommandLineRun.h"
#include "MainWindow.h"
#include "hostlog/HostConfig.h"

#include <QApplication>
#include <QLocale>

namespace {

int runWindow(int argc, char* argv[]) {
    qslsync::HostConfig config;
    int exitCode = 0;
    {
        QApplication application(argc, argv);
        // No display name: Qt would add it to every window's caption, which is the log name alone.
        QApplication::setApplicationName(QStringLiteral("qslsync"));
        qslsync::ApplyCyanNight(application);

        qslsync::MainWindow mainWindow(config);
        qslsync::ClubLogInfoWindow clubLogInfo;
        mainWindow.setClubLogInfoWindow(&clubLogInfo);
        mainWindow.show();
        exitCode = QApplication::exec();
    }
    config.clear();
    return exitCode;
}

} // namespace

int main(int argc, char* argv[]) {
    // Day numbers, band frequencies and the ADIF file use '.' as the decimal separator, whatever
    // the user's regional settings say.
    const QLocale savedLocale;
    QLocale::setDefault(QLocale::c());

    // With arguments the program runs from the command line, without a window.
    const int exitCode =
        argc > 1 ? qslsync::RunCommandLineProgram(argc, argv) : runWindow(argc, argv);

    QLocale::setDefault(savedLocale);
    return exitCode;
}
