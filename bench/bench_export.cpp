// Exports large backlogs of unsent QSOs and prints the time, the rate and the process's peak
// memory after each size. The export streams, so the peak should barely move from the small
// backlog to the large one.
#include "TestProfile.h"

#include "adif/AdifExport.h"
#include "hostlog/LogDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/resource.h>

#include <cstdio>

using namespace qslsync;

namespace {

// Times the export of unsent QSOs at two backlog sizes and prints the process's peak memory before
// and after each one. fillUnsent empties the profile's first log table and inserts the requested
// number of rows. main then reads the unsent rows back and passes them, with their row count, to
// ExportUnsentQsos. It prints the time, the rate, both peaks and the size of the exported file,
// then deletes the file. ru_maxrss is a high-water mark in KiB, so the second size's "before"
// figure already holds the first size's peak.
long peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void fillUnsent(LogDatabase& database, const QString& table, int count) {
    QSqlDatabase db = database.connection();
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("DELETE FROM [%1]").arg(table)))
        qFatal("%s", qPrintable(query.lastError().text()));
    // One transaction around all inserts gives one commit instead of one per row; any failed
    // insert ends the process, so no rollback is needed.
    db.transaction();
    query.prepare(QStringLiteral("INSERT INTO [%1] (Callsign, QSODate, QSOTime, DigiBand, "
                                 "QSOBand, QSOMode, SAT_NAME) VALUES (?, ?, ?, ?, ?, ?, ?)")
                      .arg(table));
    const char* modes[] = {"FT8", "FT4", "BPSK31", "CW", "SSB"};
    for (int i = 0; i < count; ++i) {
        // Callsigns repeat every 10000 rows.
        query.addBindValue(QStringLiteral("K%1AB").arg(i % 10000));
        // Each block of 100 rows shares a date: row 250 falls on 2020-01-03.
        query.addBindValue(QDate(2020, 1, 1).addDays(i / 100).toString(Qt::ISODate));
        // Hour and minute come from the row number: row 125 gives 02:05:00, and times repeat every
        // 1440 rows.
        query.addBindValue(QStringLiteral("%1:%2:00")
                               .arg(i / 60 % 24, 2, 10, QLatin1Char('0'))
                               .arg(i % 60, 2, 10, QLatin1Char('0')));
        query.addBindValue(14.0);
        // QSOBand text runs from 14.070.00 to 14.099.00.
        query.addBindValue(QStringLiteral("14.0%1.00").arg(70 + i % 30));
        query.addBindValue(QString::fromLatin1(modes[i % 5]));
        // One row in 100 carries a satellite name.
        query.addBindValue(i % 100 == 0 ? QStringLiteral("AO-91") : QString());
        if (!query.exec())
            qFatal("%s", qPrintable(query.lastError().text()));
    }
    db.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TestProfile profile(0);
    const QString submodes = QStringLiteral(QSLSYNC_TEST_DATA_DIR "/../../data/Submode.txt");
    QFile::remove(profile.programFolder() + QStringLiteral("Submode.txt"));
    QFile::copy(submodes, profile.programFolder() + QStringLiteral("Submode.txt"));

    LogDatabase database(QStringLiteral("bench"));
    database.openHostDatabase(profile.installPath());
    HostConfig config;
    config.installPath = profile.installPath();
    config.frequencyFlags[0] = true;
    const QString table = profile.profile().logTables.first();

    std::printf("%10s %10s %12s %18s %17s %12s\n", "QSOs", "seconds", "records/s",
                "peak KiB before", "peak KiB after", "file bytes");
    // The table is refilled from empty for each size, so the two runs do not add up.
    for (const int count : {10000, 100000}) {
        fillUnsent(database, table, count);
        const long peakBefore = peakMemoryKiB();
        QElapsedTimer timer;
        timer.start();
        const auto unsent = database.unsentQsos(table);
        const AdifExport result = ExportUnsentQsos(*unsent, unsent->rowCount(), config, {});
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("%10d %10.2f %12.0f %18ld %17ld %12lld\n", count, seconds, count / seconds,
                    peakBefore, peakMemoryKiB(),
                    static_cast<long long>(QFileInfo(result.path).size()));
        QFile::remove(result.path);
    }
    return 0;
}
