// The window's creation reads the host logger's registry values, TrustedQSL's station locations,
// the host logger's ini file and the current log's settings, in that order; an error ends the
// loading at its step, and what was read before stays.
#include "LogFile.h"
#include "SeamGuard.h"
#include "TestProfile.h"
#include "hostlog/HostSettings.h"
#include "hostlog/LogDatabase.h"
#include "services/Startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qslsync;

namespace {

// Runs the loading with the working folder in an empty place, so names without a folder find
// nothing.
struct Loaded {
    // Declared before startup, so the config and the database already exist when the constructor
    // passes them to LoadStartup; each Loaded starts from a new config and an unopened database.
    HostConfig config;
    LogDatabase database{QStringLiteral("tst_startup")};
    StartupValues startup;

    // Changes the working folder to an empty temporary one only for the call, and changes it back
    // before that folder is removed at the end of the constructor. A bare name such as
    // db/logs.mdb, used when the install path is empty, then finds nothing rather than whatever
    // the test's own folder holds.
    Loaded() {
        QTemporaryDir elsewhere;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        startup = LoadStartup(config, database);
        QDir::setCurrent(previous);
    }
};

// Both since dates of this profile load as this date when nothing overrides them.
const QDate demoDate(2025, 1, 1);

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsTheDemoProfile();
    void keysThatCannotOpenAreSkipped();
    void missingInstallPath();
    void missingLogName();
    void blanksTrimmedAtStart();
    void badFrequencyFlagEndsLoading();
    void commaInDateEndsLoading();
};

// With every value present, all four steps run. The empty error shows no step stopped the loading,
// and the log name Main picks the Aconfig row that gives the table, the set and the LoTW login.
void TestStartup::loadsTheDemoProfile() {
    TestProfile profile(5, QStringLiteral("/usr/bin/tqsl"));
    Loaded loaded;
    QCOMPARE(loaded.startup.error, QString());
    QCOMPARE(loaded.startup.trustedQslPath,
             std::optional<QString>(QStringLiteral("/usr/bin/tqsl")));
    QCOMPARE(loaded.config.frequencyFlags, (FrequencyFlags{true, false, false, false, false}));
    QCOMPARE(loaded.startup.lotwDate, std::optional<QDate>(demoDate));
    QCOMPARE(loaded.startup.eqslDate, std::optional<QDate>(demoDate));
    QCOMPARE(loaded.startup.stationLocations,
             QStringList({QStringLiteral("Home"), QStringLiteral("Portable")}));
    QCOMPARE(loaded.config.installPath, profile.installPath());
    QCOMPARE(loaded.config.logName, QStringLiteral("Main"));
    QCOMPARE(loaded.startup.caption, std::optional<QString>(QStringLiteral("Main")));
    QVERIFY(loaded.database.isOpen());
    QCOMPARE(loaded.config.log.qsoTable, QStringLiteral("Log_Main"));
    QCOMPARE(loaded.config.log.logSet, QStringLiteral("Home"));
    QCOMPARE(loaded.config.log.lotwUser, QStringLiteral("n0call"));
    QCOMPARE(loaded.config.log.lotwPassword, QStringLiteral("demo-lotw-pass"));
}

// When the host logger's settings cannot be opened, the loading does not report an error. The
// values read from them stay unset, and the station locations still come from TrustedQSL. With no
// install path, the ini and the database are never tried, so the caption stays unset rather than
// empty.
void TestStartup::keysThatCannotOpenAreSkipped() {
#ifdef Q_OS_WIN
    QSKIP("a stand-in that cannot open is Linux's; Windows opens the registry");
#endif
    TestProfile profile(5, QStringLiteral("/usr/bin/tqsl"));
    // A configuration folder that cannot be made (a file stands where its parent would be).
    const QString blocked = profile.root() + QStringLiteral("/not-a-folder");
    // A file stands at not-a-folder, so a configuration folder under it can never be made.
    QVERIFY(WriteFile(blocked, "x"));
    const SeamGuard unusable(EnvironmentVariable("XDG_CONFIG_HOME"),
                             QFile::encodeName(blocked + QStringLiteral("/config")));
    // Checks that the keys really fail to open, so the checks below test the skipped case and not
    // a working one.
    QVERIFY(!HostSettings(QStringLiteral("Software\\Morvex_Log3")).isOpen());

    Loaded loaded;
    QCOMPARE(loaded.startup.error, QString());
    QVERIFY(!loaded.startup.trustedQslPath);
    QVERIFY(!loaded.startup.lotwDate);
    QCOMPARE(loaded.startup.stationLocations.size(), 2);
    QVERIFY(!loaded.startup.caption);
    QCOMPARE(loaded.config.installPath, QString());
    QVERIFY(!loaded.database.isOpen());
}

// Without an install path, the ini and database names stay bare and resolve against Loaded's empty
// working folder. The database step therefore fails, and its error names db/logs.mdb; the values
// read in the earlier steps are still there.
void TestStartup::missingInstallPath() {
    TestProfile profile(5, QStringLiteral("/usr/bin/tqsl"));
    profile.setRegistryValue(QStringLiteral("Morvex_Log3/InstallPath"), QVariant());

    Loaded loaded;
    // The bare names find nothing: no log name, and the database cannot open.
    QVERIFY2(loaded.startup.error.contains(QLatin1String("db/logs.mdb")),
             qPrintable(loaded.startup.error));
    QVERIFY(!loaded.database.isOpen());
    QCOMPARE(loaded.config.installPath, QString());
    QCOMPARE(loaded.config.logName, QString());
    // The caption is set but empty: the ini step ran and found no log name before the database
    // step failed. In keysThatCannotOpenAreSkipped the caption is never set at all.
    QCOMPARE(loaded.startup.caption, std::optional<QString>(QString()));
    QCOMPARE(loaded.config.log.qsoTable, QString());
    // Everything before stays in place.
    QCOMPARE(loaded.startup.trustedQslPath,
             std::optional<QString>(QStringLiteral("/usr/bin/tqsl")));
    QVERIFY(loaded.config.frequencyFlags[0]);
    QCOMPARE(loaded.startup.lotwDate, std::optional<QDate>(demoDate));
    QCOMPARE(loaded.startup.eqslDate, std::optional<QDate>(demoDate));
    QCOMPARE(loaded.startup.stationLocations.size(), 2);
}

// The ini is replaced by one whose only section holds no log name, so the caption and the Aconfig
// lookup both use an empty name.
void TestStartup::missingLogName() {
    TestProfile profile(5);
    QVERIFY(WriteFile(profile.installPath() + QStringLiteral("Morvex_Log3.ini"),
                      "[EditNewQso]\r\nLastCall=DL1ABC\r\n"));
    {
        Loaded loaded;
        QCOMPARE(loaded.startup.error, QString());
        QCOMPARE(loaded.startup.caption, std::optional<QString>(QString()));
        // The database is opened all the same; no Aconfig row has an empty name.
        QVERIFY(loaded.database.isOpen());
        QCOMPARE(loaded.config.log.qsoTable, QString());
        QCOMPARE(loaded.config.log.logSet, QString());
        QCOMPARE(loaded.config.log.lotwUser, QString());
    }
    // A row with an empty LogName is the one taken.
    LogFile(profile.profile().databaseFile)
        .exec(QStringLiteral("INSERT INTO Aconfig (LogName, LogFileName, LogSet) "
                             "VALUES ('', 'Log_Unnamed', 'Spare')"));
    Loaded loaded;
    QCOMPARE(loaded.startup.error, QString());
    QCOMPARE(loaded.config.log.qsoTable, QStringLiteral("Log_Unnamed"));
    QCOMPARE(loaded.config.log.logSet, QStringLiteral("Spare"));
}

// Values read from Aconfig lose leading and trailing blanks, tabs included: ' Home\t' becomes Home
// and 'pw  ' becomes pw.
void TestStartup::blanksTrimmedAtStart() {
    TestProfile profile(5);
    LogFile(profile.profile().databaseFile)
        .exec(QStringLiteral("UPDATE Aconfig SET LogFileName = '  Log_Main ', LogSet = ' "
                             "Home\t', EQSLUserName = ' N0CALL', EQSLPassword = 'pw  ', "
                             "ELotWUserName = ' n0call ', ELotWPassword = ' x' WHERE "
                             "LogName = 'Main'"));

    Loaded loaded;
    QCOMPARE(loaded.startup.error, QString());
    QCOMPARE(loaded.config.log.qsoTable, QStringLiteral("Log_Main"));
    QCOMPARE(loaded.config.log.logSet, QStringLiteral("Home"));
    QCOMPARE(loaded.config.log.eqslUser, QStringLiteral("N0CALL"));
    QCOMPARE(loaded.config.log.eqslPassword, QStringLiteral("pw"));
    QCOMPARE(loaded.config.log.lotwUser, QStringLiteral("n0call"));
    QCOMPARE(loaded.config.log.lotwPassword, QStringLiteral("x"));
}

// Flag 2 holds -1 and reads as set. Flag 3 holds yes, which stops the loading with an error
// quoting it, so flag 4 is never read and its True leaves the fourth entry false. The TrustedQSL
// path, read earlier, stays; the dates and every later step stay empty.
void TestStartup::badFrequencyFlagEndsLoading() {
    TestProfile profile(5, QStringLiteral("/usr/bin/tqsl"));
    // Flag number 2 fills the second entry of FrequencyFlags, as the expected result below shows.
    const QString flag = QStringLiteral("Morvex_Log3/TfmEditNewQso/Freqformat%1_Checked");
    profile.setRegistryValue(flag.arg(2), QStringLiteral("-1"));
    profile.setRegistryValue(flag.arg(3), QStringLiteral("yes"));
    profile.setRegistryValue(flag.arg(4), QStringLiteral("True"));

    Loaded loaded;
    QVERIFY2(loaded.startup.error.contains(QLatin1String("'yes'")),
             qPrintable(loaded.startup.error));
    QCOMPARE(loaded.config.frequencyFlags, (FrequencyFlags{true, true, false, false, false}));
    QCOMPARE(loaded.startup.trustedQslPath,
             std::optional<QString>(QStringLiteral("/usr/bin/tqsl")));
    QVERIFY(!loaded.startup.lotwDate);
    QVERIFY(loaded.startup.stationLocations.isEmpty());
    QCOMPARE(loaded.config.installPath, QString());
    QVERIFY(!loaded.startup.caption);
    QVERIFY(!loaded.database.isOpen());
}

// A since date that holds a comma is refused whole and quoted in the error. The loading ends
// there, so the eQSL date read after it also stays unset, while the frequency flags read before it
// are kept.
void TestStartup::commaInDateEndsLoading() {
    TestProfile profile(5);
    profile.setRegistryValue(QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/LotWDate_Date"),
                             QStringLiteral("45658,5"));

    Loaded loaded;
    QVERIFY2(loaded.startup.error.contains(QLatin1String("'45658,5'")),
             qPrintable(loaded.startup.error));
    QVERIFY(loaded.config.frequencyFlags[0]);
    QVERIFY(!loaded.startup.lotwDate);
    QVERIFY(!loaded.startup.eqslDate);
    QVERIFY(loaded.startup.stationLocations.isEmpty());
    QCOMPARE(loaded.config.installPath, QString());
    QVERIFY(!loaded.database.isOpen());
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
