#include "AppStyle.h"
#include "ClubLogInfoWindow.h"
#include "MainWindow.h"
#include "hostlog/HostConfig.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[]) {
    // Day numbers, band frequencies and the ADIF file use '.' as the decimal separator, whatever
    // the user's regional settings say.
    const QLocale savedLocale;
    QLocale::setDefault(QLocale::c());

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

    QLocale::setDefault(savedLocale);
    config.clear();
    return exitCode;
}
