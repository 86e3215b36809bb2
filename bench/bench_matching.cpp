// Report processing against a large log set: a LoTW report or an eQSL inbox of R confirmations
// matched against three logs of L QSOs each (SQLite stand-in on disk, no index but the primary
// key). The main process prepares each case (the filled log set, the report file, the simulator
// serving the report); each method then runs in a process of its own on a fresh copy of the log
// set, so that each peak memory figure is that method's own:
//   workflow  RunLotwDownload/RunEqslDownload against the simulator, with ReportMatcher, as a
//             journaled run: every change in the journal first, writes grouped into short
//             transactions of the journal and the log
//   unjournaled  the same reading, matching and row action without a journal, every row edit
//             committed at once as before the journal: today's figure
//   floor     read and normalise the report, scan each table once, make the same row edits,
//             each committed at once
//   grouped floor  the same, the edits committed in transactions of at most 200 ms, as the
//             journaled run groups them
//   plain     one search per confirmation and log (SearchEachRecord), over a sample
// It prints the figures and their ratios.
#include "LargeLogSet.h"
#include "RecordingUi.h"
#include "SeamGuard.h"
#include "SearchEachRecord.h"
#include "Simulator.h"
#include "TestProfile.h"

#include "adif/ReportMatcher.h"
#include "core/Clock.h"
#include "core/TextEditor.h"
#include "core/TextFiles.h"
#include "hostlog/LogDatabase.h"
#include "services/EqslDownload.h"
#include "services/LotwDownload.h"
#include "services/WorkflowContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace qslsync;

namespace {

const QStringList tables{"Log_Main", "Log_Portable", "Log_Contest"};

// The peak resident memory of this process image (VmHWM). getrusage's ru_maxrss would not do
// here: a child started by fork and exec inherits its parent's peak in it.
long peakMemoryKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void syncToDisk(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        qFatal("cannot write %s to the disk", qPrintable(path));
}

double secondsOf(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

// What one method measured; printed by the child as one line that the parent reads.
struct Figures {
    double seconds = 0;    // the matching phase (the whole run for plain, scaled)
    double total = 0;      // the whole run, fetch included
    double longestGap = 0; // ms between two timer events
    int confirmed = 0;
    int edited = 0;
    long peakKiB = 0;
};

// Records when the workflow starts reading the report (the first progress after the initial
// zero) and when it shows its result.
class TimedUi : public RecordingUi {
public:
    QElapsedTimer clock;
    qint64 readingStarts = -1;
    qint64 resultShown = -1;

    void setProgress(int percent) override {
        if (readingStarts < 0 && !progress.isEmpty())
            readingStarts = clock.nsecsElapsed();
        // Only the last value matters here; a list of a million values would count as memory.
        progress = {percent};
    }
    void setResult(ResultLabel label, const QString& text) override {
        RecordingUi::setResult(label, text);
        if (!text.isEmpty())
            resultShown = clock.nsecsElapsed();
    }
};

// The longest time between two handled timer events while it lives.
class GapMeter : public QObject {
public:
    GapMeter() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (now - last_ > longest_) {
                longest_ = now - last_;
                longestEnd_ = now - start_;
            }
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    // Measured on the workflow's clock: the meter starts just before the workflow.
    void setStart(qint64 start) { start_ = start; }
    double longestMs() const { return longest_ / 1e6; }
    qint64 longestEndsAt() const { return longestEnd_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 longestEnd_ = 0;
    qint64 start_ = 0;
};

struct Case {
    QString form;
    int reportSize = 0;
    int logSize = 0;
    bool lotw() const { return form == QLatin1String("lotw"); }
    ReportForm reportForm() const { return lotw() ? ReportForm::Lotw : ReportForm::Eqsl; }
    QString flag() const {
        return lotw() ? QStringLiteral("LoTWRec") : QStringLiteral("QSLReceQSLcc");
    }
};

// What the parent prepares once per case, so that no child holds the generator's data and each
// child's peak memory is its method's own.
struct Prepared {
    QString databaseFile; // the filled log set, copied afresh for every method
    QString reportFile;   // the report as the service sends it, for plain and floor
    QString baseUrl;      // the simulator serving it, for workflow
    QString caFile;
};

// The workflows' row actions: the flag unless set, its date and the grid in the LoTW form.
RowAction markConfirmed(const Case& c, const ReportQso& record) {
    return [&c, &record](QsoResult& row) {
        if (row.boolean(c.flag()))
            return;
        row.edit();
        row.setBoolean(c.flag(), true);
        if (c.lotw()) {
            row.setDateTime(QStringLiteral("LoTWRecDate"), Clock::current().nowUtc());
            if (!record.grid.isEmpty())
                row.setText(QStringLiteral("Grid"), record.grid);
        }
        row.post();
    };
}

int editedRows(LogDatabase& database, const Case& c) {
    int count = 0;
    for (const QString& table : tables) {
        QSqlQuery query(database.connection());
        query.exec(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE %2 <> 0").arg(table, c.flag()));
        count += query.next() ? query.value(0).toInt() : 0;
    }
    return count;
}

Figures runWorkflow(const Case& c, const TestProfile& profile, LogDatabase& database,
                    const Prepared& prepared) {
    HostConfig config = profile.hostConfig();
    TimedUi ui;
    ui.lotwDownload.since = QDate(2020, 1, 1);
    ui.eqslDownload.since = QDate(2020, 1, 1);
    ServiceSettings services;
    (c.lotw() ? services.lotw : services.eqsl) = prepared.baseUrl;
    services.caCertificates = prepared.caFile;
    WorkflowContext context{config, database, ui, services};
    const SeamGuard noEditor(SetTextEditorOpener, [](const QString&) {});

    GapMeter gaps;
    ui.clock.start();
    gaps.setStart(0);
    if (c.lotw())
        RunLotwDownload(context);
    else
        RunEqslDownload(context);
    Figures figures;
    figures.total = secondsOf(ui.clock);
    figures.seconds = (ui.resultShown - ui.readingStarts) / 1e9;
    figures.longestGap = gaps.longestMs();
    std::fprintf(stderr,
                 "%s workflow: reading from %.2f s, result at %.2f s, longest gap %.0f ms "
                 "ending at %.2f s\n",
                 qPrintable(c.form), ui.readingStarts / 1e9, ui.resultShown / 1e9, gaps.longestMs(),
                 gaps.longestEndsAt() / 1e9);
    figures.confirmed = ui.result(c.lotw() ? ResultLabel::LotwDownload : ResultLabel::Eqsl)
                            .section(QLatin1Char(' '), 1, 1)
                            .toInt();
    for (const auto& message : ui.messages)
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
    return figures;
}

QStringList reportLines(const Case& c, const QList<GeneratedQso>& confirmations) {
    return c.lotw() ? LargeLogSet::lotwLines(confirmations) : LargeLogSet::eqslLines(confirmations);
}

// The report read, normalised and matched with the given matcher, up to sample records.
template <typename Matcher>
Figures runLoop(const Case& c, const QString& reportFile, LogDatabase& database, int sample) {
    QElapsedTimer timer;
    timer.start();
    Matcher matcher(database, QStringLiteral("Home"), c.reportForm(), {});
    ReportQso record;
    const RowAction action = markConfirmed(c, record);
    Figures figures;
    int records = 0;
    for (const QString& line : ReadTextLines(reportFile)) {
        if (!ReadReportLine(c.reportForm(), record, line))
            continue;
        NormaliseReportQso(record, c.reportForm());
        if (matcher.match(record, action))
            ++figures.confirmed;
        record.clear();
        if (++records == sample)
            break;
    }
    figures.total = figures.seconds = secondsOf(timer) * c.reportSize / records;
    return figures;
}

// The least any method must do: read and normalise the report, read every row of every table
// once, and make the same row edits, each written at once, or grouped in transactions committed
// every 200 ms.
Figures runFloor(const Case& c, const QString& reportFile, LogDatabase& database,
                 const QList<std::pair<QString, qint64>>& edits, bool grouped) {
    QElapsedTimer timer;
    timer.start();
    ReportQso record;
    int records = 0;
    for (const QString& line : ReadTextLines(reportFile)) {
        if (!ReadReportLine(c.reportForm(), record, line))
            continue;
        NormaliseReportQso(record, c.reportForm());
        record.clear();
        ++records;
    }
    qint64 values = 0;
    for (const QString& table : tables) {
        QSqlQuery scan(database.connection());
        scan.setForwardOnly(true);
        scan.exec(QStringLiteral("SELECT * FROM [%1]").arg(table));
        while (scan.next()) {
            const QSqlRecord row = scan.record();
            values += row.count();
        }
    }
    const QString now = Clock::current().nowUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QElapsedTimer batchAge;
    bool inTransaction = false;
    for (const auto& [table, id] : edits) {
        if (grouped && inTransaction && batchAge.elapsed() >= 200)
            inTransaction = !database.connection().commit();
        if (grouped && !inTransaction) {
            inTransaction = database.connection().transaction();
            batchAge.start();
        }
        QSqlQuery update(database.connection());
        update.prepare(
            c.lotw() ? QStringLiteral("UPDATE [%1] SET LoTWRec = -1, LoTWRecDate = ?, "
                                      "Grid = 'FN42AB' WHERE ID = ?")
                           .arg(table)
                     : QStringLiteral("UPDATE [%1] SET QSLReceQSLcc = -1 WHERE ID = ?").arg(table));
        if (c.lotw())
            update.addBindValue(now);
        update.addBindValue(id);
        if (!update.exec())
            qFatal("floor edit: %s", qPrintable(update.lastError().text()));
    }
    if (inTransaction && !database.connection().commit())
        qFatal("floor commit: %s", qPrintable(database.connection().lastError().text()));
    Figures figures;
    figures.total = figures.seconds = secondsOf(timer);
    figures.confirmed = records; // read, for the check that the report was whole
    std::fprintf(stderr, "floor: %d records, %lld values scanned, %lld edits\n", records, values,
                 static_cast<long long>(edits.size()));
    return figures;
}

QList<std::pair<QString, qint64>> flaggedRows(LogDatabase& database, const Case& c) {
    QList<std::pair<QString, qint64>> rows;
    for (const QString& table : tables) {
        QSqlQuery query(database.connection());
        query.exec(
            QStringLiteral("SELECT ID FROM [%1] WHERE %2 <> 0 ORDER BY ID").arg(table, c.flag()));
        while (query.next())
            rows.append({table, query.value(0).toLongLong()});
    }
    return rows;
}

int runChild(const Case& c, const QString& method, int sample, const Prepared& prepared) {
    TestProfile profile(0);
    QFile::remove(profile.profile().databaseFile);
    if (!QFile::copy(prepared.databaseFile, profile.profile().databaseFile))
        qFatal("cannot copy the prepared log set");
    // The copy goes to the disk now: otherwise the method's first commit would wait for tens of
    // megabytes of it, sooner or later as the system writes it back, and the times would scatter.
    syncToDisk(profile.profile().databaseFile);
    const long baseKiB = peakMemoryKiB();

    LogDatabase database(QStringLiteral("bench"));
    database.openHostDatabase(profile.installPath());
    Figures figures;
    if (method == QLatin1String("workflow")) {
        figures = runWorkflow(c, profile, database, prepared);
    } else if (method == QLatin1String("plain")) {
        figures = runLoop<SearchEachRecord>(c, prepared.reportFile, database, sample);
    } else if (method == QLatin1String("unjournaled")) {
        figures = runLoop<ReportMatcher>(c, prepared.reportFile, database, 0);
    } else {
        // The edits the matcher makes, found on a copy, then made alone on the original.
        QList<std::pair<QString, qint64>> edits;
        {
            const QString copy = profile.profile().databaseFile + QStringLiteral(".copy");
            QFile::copy(profile.profile().databaseFile, copy);
            LogDatabase copyDb(QStringLiteral("copy"));
            copyDb.openFile(copy);
            runLoop<ReportMatcher>(c, prepared.reportFile, copyDb, 0);
            edits = flaggedRows(copyDb, c);
        }
        figures =
            runFloor(c, prepared.reportFile, database, edits, method == QLatin1String("grouped"));
    }
    figures.edited = editedRows(database, c);
    figures.peakKiB = peakMemoryKiB();
    std::fprintf(stderr, "%s %s: peak before the run %ld KiB\n", qPrintable(c.form),
                 qPrintable(method), baseKiB);
    std::printf("RESULT %.3f %.3f %.1f %d %d %ld\n", figures.seconds, figures.total,
                figures.longestGap, figures.confirmed, figures.edited, figures.peakKiB);
    return 0;
}

Figures runInChild(const Case& c, const QString& method, const Prepared& prepared, int sample = 0) {
    // What the method before left for the system to write back (today's method alone syncs tens
    // of thousands of commits) goes to the disk before this one starts.
    ::sync();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {c.form, QString::number(c.reportSize), QString::number(c.logSize), method,
                 QString::number(sample), prepared.databaseFile, prepared.reportFile,
                 prepared.baseUrl, prepared.caFile});
    child.waitForFinished(-1);
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n');
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() == 7 && f.first() == QLatin1String("RESULT"))
            return Figures{f[1].toDouble(), f[2].toDouble(), f[3].toDouble(),
                           f[4].toInt(),    f[5].toInt(),    f[6].toLong()};
    }
    qFatal("%s %d %d %s gave no result", qPrintable(c.form), c.reportSize, c.logSize,
           qPrintable(method));
}

void printRow(const Case& c, const char* method, const Figures& f, const char* note = "") {
    std::printf("%-5s %7d %8d  %-9s %9.2f %9.2f %10.0f %9d %7d %9ld %8.1f  %s\n",
                qPrintable(c.form), c.reportSize, c.logSize, method, f.seconds, f.total,
                c.reportSize / f.seconds, f.confirmed, f.edited, f.peakKiB / 1024, f.longestGap,
                note);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 9)
        return runChild(Case{args[0], args[1].toInt(), args[2].toInt()}, args[3], args[4].toInt(),
                        Prepared{args[5], args[6], args[7], args[8]});

    // "bench_matching lotw 50000" runs only that form and report size; a third argument such as
    // "workflow,grouped" only those methods (workflow, today, floor, grouped, plain); a fourth
    // runs each method that many times and shows the median.
    const QString onlyForm = args.value(0);
    const int onlyReportSize = args.value(1).toInt();
    const QStringList onlyMethods = args.value(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int repeats = std::max(1, args.value(3).toInt());
    const auto wanted = [&onlyMethods](const char* method) {
        return onlyMethods.isEmpty() || onlyMethods.contains(QLatin1String(method));
    };
    std::printf("%-5s %7s %8s  %-9s %9s %9s %10s %9s %7s %9s %8s\n", "form", "R", "L per log",
                "method", "match s", "total s", "records/s", "confirmed", "edited", "peak MiB",
                "gap ms");
    for (const QString& form : {QStringLiteral("lotw"), QStringLiteral("eqsl")}) {
        for (const auto& [reportSize, logSize, sample] :
             {std::tuple{10000, 10000, 10000}, std::tuple{50000, 100000, 500}}) {
            if ((!onlyForm.isEmpty() && form != onlyForm) ||
                (onlyReportSize != 0 && reportSize != onlyReportSize))
                continue;
            const Case c{form, reportSize, logSize};
            TestProfile profile(0);
            LargeLogSet logs;
            QList<GeneratedQso> confirmations;
            {
                LogDatabase setup(QStringLiteral("setup"));
                setup.openHostDatabase(profile.installPath());
                logs.fill(setup.connection(), tables, QStringLiteral("Home"), c.logSize);
                confirmations = logs.confirmations(c.reportSize);
            }
            Prepared prepared;
            prepared.databaseFile = profile.profile().databaseFile;
            prepared.reportFile = profile.installPath() + QStringLiteral("Download/bench.adi");
            WriteTextLines(prepared.reportFile, reportLines(c, confirmations));
            const Simulator simulator(
                c.lotw()
                    ? QJsonObject{{"lotw", QJsonObject{{"login", "n0call"},
                                                       {"password", "demo-lotw-pass"},
                                                       {"confirmations",
                                                        LargeLogSet::lotwJson(confirmations)}}}}
                    : QJsonObject{
                          {"eqsl", QJsonObject{{"username", "N0CALL"},
                                               {"password", "demo-eqsl-pass"},
                                               {"inbox", LargeLogSet::eqslJson(confirmations)}}}});
            if (!simulator.isRunning())
                qFatal("simulator: %s", qPrintable(simulator.errorText()));
            prepared.baseUrl = simulator.baseUrl();
            prepared.caFile = simulator.caFile();

            // Each method runs `repeats` times, the methods taking turns, and the run with the
            // median matching time is shown: the shared disk's speed drifts from run to run.
            const QStringList methods{"workflow", "unjournaled", "floor", "grouped", "plain"};
            QHash<QString, QList<Figures>> runs;
            for (int round = 0; round < repeats; ++round) {
                for (const QString& method : methods) {
                    const QString shown =
                        method == QLatin1String("unjournaled") ? QStringLiteral("today") : method;
                    if (wanted(qPrintable(shown)))
                        runs[method] << runInChild(c, method, prepared,
                                                   method == QLatin1String("plain") ? sample : 0);
                }
            }
            const auto median = [&runs](const QString& method) {
                QList<Figures> figures = runs.value(method);
                if (figures.isEmpty())
                    return Figures{};
                std::sort(figures.begin(), figures.end(),
                          [](const Figures& a, const Figures& b) { return a.seconds < b.seconds; });
                Figures middle = figures.at(figures.size() / 2);
                for (const Figures& f : std::as_const(figures))
                    middle.peakKiB = std::max(middle.peakKiB, f.peakKiB);
                return middle;
            };
            const QByteArray ofRuns =
                repeats > 1
                    ? QStringLiteral("median of %1 runs, highest peak; ").arg(repeats).toUtf8()
                    : QByteArray();
            const Figures workflow = median(QStringLiteral("workflow"));
            const Figures unjournaled = median(QStringLiteral("unjournaled"));
            const Figures floor = median(QStringLiteral("floor"));
            const Figures grouped = median(QStringLiteral("grouped"));
            const Figures plain = median(QStringLiteral("plain"));
            if (wanted("workflow"))
                printRow(c, "workflow", workflow, ofRuns.constData());
            if (wanted("today"))
                printRow(c, "today", unjournaled,
                         (ofRuns + "no journal, each edit committed at once").constData());
            if (wanted("floor"))
                printRow(c, "floor", floor, ofRuns.constData());
            if (wanted("grouped"))
                printRow(c, "floor 200ms", grouped,
                         (ofRuns + "edits committed every 200 ms").constData());
            if (wanted("plain")) {
                const QByteArray note = sample < reportSize
                                            ? QStringLiteral("first %1 records, time x %2")
                                                  .arg(sample)
                                                  .arg(reportSize / sample)
                                                  .toUtf8()
                                            : QByteArray();
                printRow(c, "plain", plain, (ofRuns + note).constData());
            }
            if (wanted("workflow") && wanted("floor") && wanted("plain"))
                std::printf("      ratios: workflow / floor = %.2f, plain / workflow = %.1f\n",
                            workflow.seconds / floor.seconds, plain.seconds / workflow.seconds);
            if (wanted("workflow") && wanted("today") && wanted("grouped"))
                std::printf("      journal on: workflow / today = %.2f (target <= 0.5), workflow / "
                            "floor 200ms = %.2f (target <= 2), peak %ld MiB (target < 200)\n",
                            workflow.seconds / unjournaled.seconds,
                            workflow.seconds / grouped.seconds, workflow.peakKiB / 1024);
            else if (wanted("workflow") && wanted("grouped"))
                std::printf("      journal on: workflow / floor 200ms = %.2f (target <= 2), peak "
                            "%ld MiB (target < 200)\n",
                            workflow.seconds / grouped.seconds, workflow.peakKiB / 1024);
        }
    }
    return 0;
}
