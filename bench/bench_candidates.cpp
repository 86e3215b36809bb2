// Likely QSOs for unmatched confirmations: U confirmations that matched nothing, looked up
// against three logs of L QSOs each (SQLite stand-in on disk, no index but the primary key).
// The main process fills the log set once and writes the confirmations; each form then runs in
// a process of its own on a fresh copy, so that its peak memory is the finder's own. Printed:
// the time to read the logs into the finder's index, the time of the look-ups, their rate, how
// many confirmations got a candidate, and the memory.
#include "ConfirmationFields.h"
#include "LargeLogSet.h"
#include "TestProfile.h"

#include "adif/CandidateFinder.h"
#include "core/TextFiles.h"
#include "hostlog/LogDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

using namespace qslsync;

namespace {

const QStringList tables{"Log_Main", "Log_Portable", "Log_Contest"};
const FrequencyFlags firstFormat{true, false, false, false, false};

// VmHWM (peak) or VmRSS (now) of this process, in KiB.
long memoryKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double secondsOf(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

// The mode a service may report for a QSO logged in one of the generator's modes, in the same
// mode group; empty for CW, which has none.
QString modeOfGroup(const QString& logged) {
    static const QHash<QString, QString> related{
        {"FT8", "DATA"}, {"FT4", "MFSK"}, {"BPSK31", "PSK31"}, {"SSB", "USB"}, {"RTTY", "DATA"}};
    return related.value(logged);
}

// Confirmations that the match misses, made from QSOs of the logs the way they are missed in
// practice; one in five names a QSO no log holds.
QStringList unmatchedConfirmations(const QList<GeneratedQso>& qsos) {
    QStringList lines;
    for (qsizetype i = 0; i < qsos.size(); ++i) {
        GeneratedQso qso = qsos.at(i);
        QDate date = qso.date;
        switch (i % 5) {
        case 0:
            qso.call += QStringLiteral("/P");
            break;
        case 1:
            qso.call.prepend(QStringLiteral("DL/"));
            break;
        case 2:
            if (const QString mode = modeOfGroup(qso.mode); !mode.isEmpty())
                qso.mode = mode;
            else
                qso.call += QStringLiteral("/QRP");
            break;
        case 3:
            date = date.addDays(1);
            qso.call += QStringLiteral("/M");
            break;
        default:
            qso.call.prepend(QStringLiteral("ZZ"));
        }
        lines << QStringList{qso.call, date.toString(Qt::ISODate), qso.time.left(5), qso.band,
                             qso.mode}
                     .join(QLatin1Char('|'));
    }
    return lines;
}

int runChild(const QString& form, const QString& databaseFile, const QString& confirmationsFile) {
    TestProfile profile(0);
    const QString submodes = QStringLiteral(QSLSYNC_TEST_DATA_DIR "/../../data/Submode.txt");
    QFile::remove(profile.programFolder() + QStringLiteral("Submode.txt"));
    QFile::copy(submodes, profile.programFolder() + QStringLiteral("Submode.txt"));
    QFile::remove(profile.profile().databaseFile);
    if (!QFile::copy(databaseFile, profile.profile().databaseFile))
        qFatal("cannot copy the prepared log set");
    QList<ReportQso> records;
    for (const QString& line : ReadTextLines(confirmationsFile))
        records.append(ConfirmationFromFields(line));

    LogDatabase database(QStringLiteral("bench"));
    database.openHostDatabase(profile.installPath());
    const long residentBefore = memoryKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const CandidateFinder finder(database, QStringLiteral("Home"),
                                 form == QLatin1String("lotw") ? ReportForm::Lotw
                                                               : ReportForm::Eqsl,
                                 firstFormat, ModeGroups::load());
    const double build = secondsOf(timer);
    const long residentIndex = memoryKiB("VmRSS:") - residentBefore;
    timer.restart();
    int withCandidates = 0;
    int candidates = 0;
    for (const ReportQso& record : records) {
        const QList<Candidate> found = finder.candidatesFor(record);
        withCandidates += found.isEmpty() ? 0 : 1;
        candidates += found.size();
    }
    const double lookups = secondsOf(timer);
    std::printf("RESULT %.3f %.3f %d %d %ld %ld\n", build, lookups, withCandidates, candidates,
                residentIndex, memoryKiB("VmHWM:"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3)
        return runChild(args[0], args[1], args[2]);

    constexpr int unmatched = 5000;
    constexpr int qsosPerLog = 100000;
    TestProfile profile(0);
    const QString confirmationsFile = profile.root() + QStringLiteral("/unmatched.txt");
    {
        LogDatabase setup(QStringLiteral("setup"));
        setup.openHostDatabase(profile.installPath());
        LargeLogSet logs;
        logs.fill(setup.connection(), tables, QStringLiteral("Home"), qsosPerLog);
        // One QSO in fifty with DigiBand empty and only its frequency, in the first format.
        for (const QString& table : tables) {
            QSqlQuery query(setup.connection());
            if (!query.exec(QStringLiteral("UPDATE [%1] SET QSOBand = printf('%.3f.00', "
                                           "DigiBand), DigiBand = NULL WHERE ID % 50 = 7")
                                .arg(table)))
                qFatal("%s", qPrintable(query.lastError().text()));
        }
        // Every other one names a QSO no log holds; the perturbations below start from QSOs of
        // the logs.
        QList<GeneratedQso> logged;
        const QList<GeneratedQso> drawn = logs.confirmations(2 * unmatched);
        for (qsizetype i = 0; i < drawn.size(); i += 2)
            logged.append(drawn.at(i));
        WriteTextLines(confirmationsFile, unmatchedConfirmations(logged));
    }

    std::printf("%-5s %6s %9s %9s %9s %9s %13s %11s %10s %10s %9s\n", "form", "U", "L per log",
                "index s", "lookup s", "total s", "lookups/s", "with cand.", "cand.", "index MiB",
                "peak MiB");
    for (const QString& form : {QStringLiteral("lotw"), QStringLiteral("eqsl")}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {form, profile.profile().databaseFile, confirmationsFile});
        child.waitForFinished(-1);
        const QStringList f =
            QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (f.size() != 7 || f.first() != QLatin1String("RESULT"))
            qFatal("%s gave no result", qPrintable(form));
        const double build = f[1].toDouble();
        const double lookups = f[2].toDouble();
        std::printf("%-5s %6d %9d %9.2f %9.3f %9.2f %13.0f %11d %10d %10.1f %9.1f\n",
                    qPrintable(form), unmatched, qsosPerLog, build, lookups, build + lookups,
                    unmatched / lookups, f[3].toInt(), f[4].toInt(), f[5].toLong() / 1024.0,
                    f[6].toLong() / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
