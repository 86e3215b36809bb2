/*
 * Reads the command line into DemoProfileOptions, hands them to BuildDemoProfile and prints the
 * resulting install folder on stdout. Exit code 2 means a required option is missing, 1 means
 * BuildDemoProfile threw Error (its message goes to stderr), and 0 means the profile was written.
 * The seed is never set here, so every run uses the default of 1.
 */
#include "DemoProfile.h"

#include "core/Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Writes a demo host-logger profile, for the demo run and for benchmarks.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a demo Morvex_Log profile."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("root"), QStringLiteral("Folder of the profile."),
                      QStringLiteral("folder")});
    parser.addOption(
        {QStringLiteral("config-home"),
         QStringLiteral("Configuration folder that receives Morvex_Log3/registry.ini."),
         QStringLiteral("folder")});
    parser.addOption({QStringLiteral("qsos"), QStringLiteral("QSOs per log (default 300)."),
                      QStringLiteral("count"), QStringLiteral("300")});
    parser.addOption({QStringLiteral("tqsl"), QStringLiteral("TrustedQSL program path."),
                      QStringLiteral("path")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("root")) || !parser.isSet(QStringLiteral("config-home"))) {
        std::fputs("--root and --config-home are required\n", stderr);
        return 2;
    }
    qslsync::DemoProfileOptions options;
    // Relative folders are made absolute against the working directory, so the printed install
    // path is absolute too.
    options.root = QDir(parser.value(QStringLiteral("root"))).absolutePath();
    options.configHome = QDir(parser.value(QStringLiteral("config-home"))).absolutePath();
    // toInt yields 0 for text that is not a number, so "--qsos abc" asks for 0 QSOs per log;
    // without the option the default "300" is used.
    options.qsosPerLog = parser.value(QStringLiteral("qsos")).toInt();
    options.trustedQslPath = parser.value(QStringLiteral("tqsl"));
    try {
        const auto profile = qslsync::BuildDemoProfile(options);
        std::printf("%s\n", qPrintable(profile.installPath));
    } catch (const qslsync::Error& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
