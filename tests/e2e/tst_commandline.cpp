// Runs from the command line: the real program started with --run on a test profile, without a
// display, against the service simulator. What it prints, its exit status, and what it changed in
// the log, the since dates and the files.
#include "LogFile.h"
#include "ProgramProcess.h"
#include "Simulator.h"
#include "TestProfile.h"
#include "WorkflowRun.h"
#include "hostlog/DayNumber.h"
#include "hostlog/Journal.h"
#include "hostlog/JournalUndo.h"
#include "hostlog/LogDatabase.h"
#include "services/CredentialStore.h"
#include "services/LotwIni.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <memory>

using namespace qslsync;

namespace {

const QStringList logTables{QStringLiteral("Log_Main"), QStringLiteral("Log_Portable"),
                            QStringLiteral("Log_Contest")};

// Rows of a table of the profile's log database, read through a connection of its own.
int countOf(const TestProfile& profile, const QString& table, const QString& condition) {
    return LogFile(profile.profile().databaseFile)
        .scalar(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE %2").arg(table, condition))
        .toInt();
}

// Everything a run could change: the logs, the host logger's registry, lotw.ini, the files of the
// profile, and the requests the services received.
struct Snapshot {
    QString rows;
    QByteArray registry;
    QByteArray settings;
    QStringList files;
    qsizetype requests = 0;

    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshotOf(const TestProfile& profile, const Simulator& simulator) {
    Snapshot snapshot;
    snapshot.rows = LogFile(profile.profile().databaseFile).dump(logTables);
    snapshot.registry = FileBytes(profile.profile().registryFile);
    snapshot.settings = FileBytes(profile.programFolder() + QStringLiteral("lotw.ini"));
    QDirIterator files(profile.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        snapshot.files << files.filePath() + QLatin1Char(' ') +
                              QString::number(files.fileInfo().size());
    }
    snapshot.files.sort();
    snapshot.requests = simulator.requests().size();
    return snapshot;
}

QString sinceDate(const TestProfile& profile, const QString& value) {
    QSettings registry(profile.profile().registryFile, QSettings::IniFormat);
    return registry.value(QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/") + value).toString();
}

// The journal the program keeps for the profile's user: the one the window's History reads.
QString programJournal(const TestProfile& profile) {
    return profile.root() + QStringLiteral("/data/qslsync/journal.sqlite");
}

QString todayInUtc() {
    return DayNumberText(QDateTime::currentDateTimeUtc().date());
}

// Lines of that workflow and kind.
QStringList linesOf(const QStringList& lines, const QString& source, const QString& kind) {
    const QString start = source + QStringLiteral(": ") + kind + QStringLiteral(": ");
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(start))
            found << line.mid(start.size());
    return found;
}

// What the demo profile and the simulator's demo configuration hold: five LoTW and three eQSL
// confirmations of QSOs of the Main log, and one of each that no log holds; 100 of Main's 300
// QSOs not yet sent to LoTW; the registry's since dates at 1 January 2025.
QString firstSince() {
    return DayNumberText(QDate(2025, 1, 1));
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

    Simulator simulator{Simulator::demoConfig()};

    // A profile whose lotw.ini points at the simulator and keeps these control values.
    std::unique_ptr<TestProfile> newProfile(const IniEntries& saved = {}) {
        auto profile =
            std::make_unique<TestProfile>(300, BinaryFolder() + QStringLiteral("/faketqsl"));
        simulator.writeServiceSettings(profile->programFolder());
        if (!saved.isEmpty())
            WriteIniSections(profile->programFolder() + QStringLiteral("lotw.ini"),
                             {{QStringLiteral("TfrmMain"), saved}});
        InstallProgram(*profile);
        return profile;
    }

    ProgramRun run(const TestProfile& profile, const QStringList& arguments) {
        return RunProgram(InstallProgram(profile), arguments, HeadlessEnvironment(profile));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(simulator.isRunning(), qPrintable(simulator.errorText())); }
    void init() {
        simulator.configure({{"faults", QJsonArray()}});
        simulator.clearRequests();
    }

    // The copy boxes come from lotw.ini as the window would restore them; the since date moves
    // to today, in the registry too.
    void lotwDownload() {
        const auto profile = newProfile({{"cbUpdateloc.Checked", "True"}});
        const int gridsBefore = countOf(*profile, "Log_Main", "Grid <> ''");
        QCOMPARE(gridsBefore, 0);
        const QString today = todayInUtc();

        const ProgramRun result = run(*profile, {"--run", "lotw-download"});

        QVERIFY2(result.exitCode == 0, qPrintable(result.transcript()));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.transcript()));
        const QStringList info = linesOf(result.output, "lotw-download", "info");
        QVERIFY2(info.contains("Confirmed: 5 QSO"), qPrintable(result.transcript()));
        QVERIFY(info.contains(QStringLiteral("The unmatched confirmations are listed in \"%1\".")
                                  .arg(profile->programFolder() + "LoTWErrorList.txt")));
        QCOMPARE(info.last(), QStringLiteral("Succeeded."));
        QVERIFY(QFile::exists(profile->programFolder() + "LoTWErrorList.txt"));
        // Every line is one message of a known source and kind.
        static const QRegularExpression line(
            QStringLiteral("^lotw-download: (info|progress): \\S"));
        for (const QString& text : result.output)
            QVERIFY2(line.match(text).hasMatch(), qPrintable(text));

        QCOMPARE(countOf(*profile, "Log_Main",
                         "LoTWRec = -1 AND Callsign IN ('EA3S', 'G5R', 'K0QZR', "
                         "'VK9X', 'JA1PGS')"),
                 5);
        QVERIFY(countOf(*profile, "Log_Main", "Grid <> ''") > 0);
        QCOMPARE(sinceDate(*profile, "LotWDate_Date"), today);
        QCOMPARE(sinceDate(*profile, "eQSLDate_Date"), firstSince());

        // The run is in the journal the window's History reads, with what it changed and the
        // values before, so that it can be undone.
        Journal journal(programJournal(*profile));
        const QList<JournalRun> runs = journal.runs();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].workflow, QStringLiteral("LoTW Download"));
        QCOMPARE(runs[0].logSet, QStringLiteral("Home"));
        QCOMPARE(runs[0].outcome, RunOutcome::Completed);
        QCOMPARE(runs[0].detail, QStringLiteral("Confirmed: 5 QSO"));
        QStringList confirmed;
        QVariant sinceBefore;
        for (const JournalChange& change : journal.changesOf(runs[0].id)) {
            QCOMPARE(change.state, ChangeState::Applied);
            if (change.kind == ChangeKind::SinceDate && change.field == "LotWDate_Date")
                sinceBefore = change.oldValue;
            if (change.field.compare("LoTWRec", Qt::CaseInsensitive) == 0)
                confirmed << change.callsign;
        }
        confirmed.sort();
        QCOMPARE(confirmed, (QStringList{"EA3S", "G5R", "JA1PGS", "K0QZR", "VK9X"}));
        QCOMPARE(sinceBefore.toString(), firstSince());
        // Every change still holds the run's value, so undoing the run puts all of them back.
        LogDatabase log(QStringLiteral("undo-plan"));
        log.openFile(profile->profile().databaseFile);
        const UndoPlan undo = PlanUndo(journal, runs[0].id, log);
        QCOMPARE(undo.changes.toWrite.size(), journal.changesOf(runs[0].id).size());
        QVERIFY(undo.changes.changedSince.isEmpty());
        QVERIFY(undo.changes.cannotWrite.isEmpty());
    }

    // A journal that cannot be written fails every workflow with the journal's own message,
    // before anything in the log, the registry or lotw.ini changes (the report is fetched and
    // saved first); the journal stays as it was.
    void journalThatCannotBeWritten() {
        const auto profile = newProfile();
        const QByteArray damaged("not a journal at all");
        QVERIFY(WriteFile(programJournal(*profile), damaged));
        const Snapshot before = snapshotOf(*profile, simulator);

        const ProgramRun result = run(*profile, {"--run", "lotw-download,eqsl-download"});

        QVERIFY2(result.exitCode == 1, qPrintable(result.transcript()));
        for (const QString workflow : {"lotw-download", "eqsl-download"}) {
            const QStringList errors = linesOf(result.errors, workflow, "error");
            QCOMPARE(errors.size(), 2);
            QVERIFY2(errors[0].startsWith(
                         QStringLiteral("The journal \"%1\" is not a journal of this program")
                             .arg(programJournal(*profile))),
                     qPrintable(result.transcript()));
            QCOMPARE(errors[1], QStringLiteral("Failed."));
        }
        const Snapshot after = snapshotOf(*profile, simulator);
        QCOMPARE(after.rows, before.rows);
        QCOMPARE(after.registry, before.registry);
        QCOMPARE(after.settings, before.settings);
        QCOMPARE(FileBytes(programJournal(*profile)), damaged);
    }

    void eqslDownload() {
        const auto profile = newProfile();
        const int before = countOf(*profile, "Log_Main", "QSLReceQSLcc = -1");
        const QString today = todayInUtc();

        const ProgramRun result = run(*profile, {"--run", "eqsl-download"});

        QVERIFY2(result.exitCode == 0, qPrintable(result.transcript()));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.transcript()));
        QVERIFY(linesOf(result.output, "eqsl-download", "info").contains("Confirmed: 3 QSO"));
        QVERIFY(QFile::exists(profile->programFolder() + "eQSLErrorList.txt"));
        QCOMPARE(countOf(*profile, "Log_Main", "QSLReceQSLcc = -1"), before + 3);
        QCOMPARE(sinceDate(*profile, "eQSLDate_Date"), today);
        QCOMPARE(sinceDate(*profile, "LotWDate_Date"), firstSince());
    }

    // --location replaces the saved station location for this run only.
    void lotwUpload() {
        const auto profile = newProfile({{"edLocation.Text", "Home"}});
        const QString arguments = profile->root() + QStringLiteral("/tqsl-arguments");
        QProcessEnvironment environment = HeadlessEnvironment(*profile);
        environment.insert("FAKETQSL_ARGS_FILE", arguments);
        QCOMPARE(countOf(*profile, "Log_Main", "LOTWSent = 0"), 100);

        const ProgramRun result =
            RunProgram(InstallProgram(*profile), {"--run", "lotw-upload", "--location", "Portable"},
                       environment);

        QVERIFY2(result.exitCode == 0, qPrintable(result.transcript()));
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.transcript()));
        QVERIFY(linesOf(result.output, "lotw-upload", "info")
                    .contains("Uploading was successful ! QSO:100"));
        QCOMPARE(countOf(*profile, "Log_Main", "LOTWSent = 0"), 0);
        const QStringList signedWith = QString::fromUtf8(FileBytes(arguments)).split('\n');
        const qsizetype location = signedWith.indexOf("-l");
        QVERIFY(location >= 0);
        QCOMPARE(signedWith.value(location + 1), QStringLiteral("Portable"));
        QCOMPARE(RequestsTo("/lotwuser/upload"), 1);
        // The working files go, as cbKeep is not ticked.
        QCOMPARE(QDir(profile->installPath() + "LoTW Logs").entryList(QDir::Files), QStringList());
    }

    // The account from lotw.ini; the password a plain entry an earlier version left there, as
    // the system has no credential store here.
    void clubLogUpload_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reported");
        QTest::newRow("accepted") << "demo-clublog-pass" << 0 << "info: Upload to Clublog OK.";
        QTest::newRow("refused") << "wrong" << 1 << "error: Club Log refused these account details";
    }
    void clubLogUpload() {
        QFETCH(QString, password);
        QFETCH(int, exitCode);
        QFETCH(QString, reported);
        const auto profile = newProfile({{"clublogemail.Text", "n0call@example.org"},
                                         {"callsign.Text", "N0CALL"},
                                         {"password.Text", password}});
        const QString file = TestDataFile("lotw-report.adi");

        const ProgramRun result = run(*profile, {"--run", "clublog-upload", file});

        QVERIFY2(result.exitCode == exitCode, qPrintable(result.transcript()));
        const QStringList lines = result.output + result.errors;
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString& line) {
                                 return line.startsWith("clublog-upload: " + reported);
                             }),
                 qPrintable(result.transcript()));
        const QJsonArray posted = simulator.requests();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0]["path"].toString(), QStringLiteral("/putlogs.php"));
        QVERIFY(!result.transcript().contains(password));
    }

    // The password where the window keeps it: the system's credential store. Only against the
    // private Secret Service the test command starts, never a developer's own keyring.
    void clubLogPasswordFromCredentialStore() {
        if (qEnvironmentVariable("QSLSYNC_SECRET_SERVICE") != QLatin1String("running"))
            QSKIP("No private Secret Service; ./scripts/test runs this test with one.");
        const auto profile =
            newProfile({{"clublogemail.Text", "n0call@example.org"}, {"callsign.Text", "N0CALL"}});
        KeychainCredentialStore store;
        QVERIFY(store.write("Club Log password", "demo-clublog-pass"));
        QProcessEnvironment environment = HeadlessEnvironment(*profile);
        environment.insert("DBUS_SESSION_BUS_ADDRESS",
                           qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));

        const ProgramRun result =
            RunProgram(InstallProgram(*profile),
                       {"--run", "clublog-upload", TestDataFile("lotw-report.adi")}, environment);
        store.remove("Club Log password");

        QVERIFY2(result.exitCode == 0, qPrintable(result.transcript()));
        QVERIFY(linesOf(result.output, "clublog-upload", "info").contains("Upload to Clublog OK."));
    }

    // A workflow that fails in the middle of the list: it says so on standard error, its since
    // date stays, and the ones before and after it still run and do their work.
    void failureInTheMiddle() {
        const auto profile = newProfile({{"edLocation.Text", "Home"}});
        QVERIFY(simulator.configure(
            {{"faults",
              QJsonArray{QJsonObject{{"path", "/qslcard/DownloadInBox.cfm"}, {"status", 503}}}}}));
        const QString today = todayInUtc();

        const ProgramRun result =
            run(*profile, {"--run", "lotw-download,eqsl-download,lotw-upload"});

        QVERIFY2(result.exitCode == 1, qPrintable(result.transcript()));
        QCOMPARE(linesOf(result.output, "lotw-download", "info").last(),
                 QStringLiteral("Succeeded."));
        QCOMPARE(linesOf(result.output, "lotw-upload", "info").last(),
                 QStringLiteral("Succeeded."));
        QCOMPARE(linesOf(result.errors, "eqsl-download", "warning"),
                 QStringList{"eQSL did not send the inbox page (HTTP status 503). The since date "
                             "stays as it was."});
        QCOMPARE(linesOf(result.errors, "eqsl-download", "error"), QStringList{"Failed."});
        QCOMPARE(linesOf(result.output, "eqsl-download", "info").filter("Succeeded"),
                 QStringList());
        // In the order given.
        const QStringList verdicts =
            (result.output + result.errors)
                .filter(
                    QRegularExpression(QStringLiteral(": (info: Succeeded|error: Failed)\\.$")));
        QCOMPARE(verdicts.size(), 3);

        QCOMPARE(countOf(*profile, "Log_Main", "LOTWSent = 0"), 0);
        QCOMPARE(sinceDate(*profile, "LotWDate_Date"), today);
        QCOMPARE(sinceDate(*profile, "eQSLDate_Date"), firstSince());
    }

    // Bad input: one line on standard error naming the problem, the exit status, and nothing
    // changed: no row, no since date, no file, no request.
    void badInput_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("breakProfile");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("named");
        const QString file = TestDataFile("lotw-report.adi");
        QTest::newRow("unknown workflow") << QStringList{"--run", "lotw-download,lotw-uplaod"} << ""
                                          << 2 << "Unknown workflow \"lotw-uplaod\"";
        QTest::newRow("empty workflow name")
            << QStringList{"--run", "lotw-download,"} << "" << 2 << "empty workflow";
        QTest::newRow("workflow named twice")
            << QStringList{"--run", "eqsl-download,eqsl-download"} << "" << 2 << "named twice";
        QTest::newRow("no --run") << QStringList{"--location", "Home"} << "" << 2
                                  << "Nothing to run";
        QTest::newRow("unknown option")
            << QStringList{"--run", "lotw-download", "--dry"} << "" << 2 << "Unknown option 'dry'";
        QTest::newRow("clublog-upload without its file")
            << QStringList{"--run", "lotw-download,clublog-upload"} << "" << 2
            << "clublog-upload needs the ADIF file";
        QTest::newRow("missing file for clublog-upload")
            << QStringList{"--run", "clublog-upload", "/nonexistent/log.adi"} << "" << 2
            << "\"/nonexistent/log.adi\" for clublog-upload does not exist";
        QTest::newRow("a file without clublog-upload")
            << QStringList{"--run", "lotw-download", file} << "" << 2 << "Unexpected argument";
        QTest::newRow("unknown station location")
            << QStringList{"--run", "lotw-upload", "--location", "Nowhere"} << "" << 2
            << "\"Nowhere\" is not one of TrustedQSL's station locations: \"Home\", \"Portable\"";
        QTest::newRow("host logger folder without its ini file")
            << QStringList{"--run", "lotw-download"} << "no ini" << 3
            << "The host configuration could not be loaded";
        QTest::newRow("no host logger settings")
            << QStringList{"--run", "eqsl-download"} << "no install path" << 3
            << "The host configuration could not be loaded";
        QTest::newRow("since date that is no date")
            << QStringList{"--run", "lotw-download"} << "bad since date" << 3
            << "'yesterday' is not a valid";
        QTest::newRow("lotw.ini that cannot be read")
            << QStringList{"--run", "lotw-download"} << "unreadable lotw.ini" << 3
            << "lotw.ini cannot be read";
    }
    void badInput() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, breakProfile);
        QFETCH(int, exitCode);
        QFETCH(QString, named);
        const auto profile = newProfile({{"edLocation.Text", "Home"}});
        QSettings registry(profile->profile().registryFile, QSettings::IniFormat);
        if (breakProfile == "no ini")
            QVERIFY(QFile::remove(profile->installPath() + "Morvex_Log3.ini"));
        if (breakProfile == "no install path")
            registry.remove("Morvex_Log3/InstallPath");
        if (breakProfile == "bad since date")
            registry.setValue("Morvex_Log3/TfmSendQSOstoLotW/LotWDate_Date", "yesterday");
        registry.sync();
        const QString settings = profile->programFolder() + "lotw.ini";
        if (breakProfile == "unreadable lotw.ini") {
            // A folder in the file's place cannot be read, even by root.
            QVERIFY(QFile::rename(settings, settings + ".away"));
            QVERIFY(QDir().mkdir(settings));
        }
        const Snapshot before = snapshotOf(*profile, simulator);

        const ProgramRun result = run(*profile, arguments);

        QVERIFY2(result.exitCode == exitCode, qPrintable(result.transcript()));
        QCOMPARE(result.output, QStringList());
        QCOMPARE(result.errors.size(), 1);
        QVERIFY2(result.errors.first().startsWith("qslsync: error: "),
                 qPrintable(result.errors.first()));
        QVERIFY2(result.errors.first().contains(named), qPrintable(result.errors.first()));
        QVERIFY(snapshotOf(*profile, simulator) == before);
    }

    // --help names every workflow, both options and every exit status.
    void helpAndVersion() {
        const auto profile = newProfile();
        const ProgramRun help = run(*profile, {"--help"});
        QCOMPARE(help.exitCode, 0);
        const QString text = help.output.join('\n');
        QVERIFY(text.startsWith("Usage: qslsync [options] [FILE]"));
        for (const char* named : {"lotw-upload", "lotw-download", "eqsl-download", "clublog-upload",
                                  "--run", "--location <NAME>", "--version"})
            QVERIFY2(text.contains(QLatin1String(named)), named);
        for (int status = 0; status <= 4; ++status)
            QVERIFY2(
                !help.output.filter(QRegularExpression(QStringLiteral("^  %1  \\S").arg(status)))
                     .isEmpty(),
                qPrintable(QString::number(status)));

        const ProgramRun version = run(*profile, {"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.output, QStringList{"qslsync " QSLSYNC_VERSION});
    }

private:
    int RequestsTo(const QString& path) const {
        int count = 0;
        for (const QJsonValue& request : simulator.requests())
            count += request["path"].toString() == path;
        return count;
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
