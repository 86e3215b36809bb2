#include "TestProfile.h"
#include "core/Error.h"
#include "hostlog/BooleanText.h"
#include "hostlog/DayNumber.h"
#include "hostlog/HostSettings.h"
#include "hostlog/IniFile.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/SpecialFolder.h"
#include "services/Startup.h"
#include "services/TrustedQsl.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace qslsync;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Changes one value of the registry stand-in, or removes it when the value is null.
void setRegistryValue(const TestProfile& profile, const QString& key, const QVariant& value) {
    QSettings registry(profile.profile().registryFile, QSettings::IniFormat);
    if (value.isNull())
        registry.remove(key);
    else
        registry.setValue(key, value);
    registry.sync();
}

void updateDatabase(const TestProfile& profile, const QString& statement) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("u"));
        db.setDatabaseName(profile.profile().databaseFile);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(statement));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("u"));
}

// Runs the loading with the working folder in an empty place, so names without a folder find
// nothing.
struct Loaded {
    HostConfig config;
    LogDatabase database{QStringLiteral("tst_hostconfig")};
    StartupValues startup;

    Loaded() {
        QTemporaryDir elsewhere;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        startup = LoadStartup(config, database);
        QDir::setCurrent(previous);
    }
};

const QDate demoDate(2025, 1, 1);

} // namespace

class TestHostConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void booleanText_data();
    void booleanText();
    void dayNumbers_data();
    void dayNumbers();
    void loadsTheDemoProfile();
    void registryStandIn();
    void keysThatCannotOpenAreSkipped();
    void missingInstallPath();
    void missingLogName();
    void blanksTrimmedAtStart();
    void badFrequencyFlagEndsLoading();
    void commaInDateEndsLoading();
    void stationLocations_data();
    void stationLocations();
    void stationFileAndSpecialFolder();
    void hostIniFile_data();
    void hostIniFile();
};

void TestHostConfig::booleanText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // 0 false, 1 true, -1 conversion error
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("minus one") << "-1" << 1;
    QTest::newRow("decimal") << "0.5" << 1;
    QTest::newRow("decimal zero") << "0.0" << 0;
    QTest::newRow("True") << "True" << 1;
    QTest::newRow("upper case") << "TRUE" << 1;
    QTest::newRow("False") << "False" << 0;
    QTest::newRow("mixed case") << "fAlSe" << 0;
    QTest::newRow("yes") << "yes" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("comma decimal") << "0,5" << -1;
    QTest::newRow("not a number") << "nan" << -1;
}

void TestHostConfig::booleanText() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    if (expected >= 0) {
        QCOMPARE(ParseBooleanText(text), expected == 1);
        return;
    }
    try {
        ParseBooleanText(text);
        QFAIL("no conversion error");
    } catch (const Error& error) {
        QVERIFY2(error.message().contains(QLatin1Char('\'') + text + QLatin1Char('\'')),
                 qPrintable(error.message()));
    }
}

void TestHostConfig::dayNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: conversion error
    QTest::newRow("day zero") << "0" << QDate(1899, 12, 30);
    QTest::newRow("day before") << "-1" << QDate(1899, 12, 29);
    QTest::newRow("new year 2025") << "45658" << QDate(2025, 1, 1);
    QTest::newRow("time of day dropped") << "45658.75" << QDate(2025, 1, 1);
    QTest::newRow("leap day") << "45351" << QDate(2024, 2, 29);
    QTest::newRow("comma decimal") << "45658,5" << QDate();
    QTest::newRow("group separator") << "45,658.5" << QDate();
    QTest::newRow("text") << "today" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestHostConfig::dayNumbers() {
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    if (expected.isValid()) {
        QCOMPARE(DateFromDayNumber(ParseDayNumber(text)), expected);
        if (!text.contains(QLatin1Char('.')))
            QCOMPARE(DayNumberText(expected), text);
        return;
    }
    try {
        ParseDayNumber(text);
        QFAIL("no conversion error");
    } catch (const Error& error) {
        QVERIFY2(error.message().contains(QLatin1Char('\'') + text + QLatin1Char('\'')),
                 qPrintable(error.message()));
    }
}

void TestHostConfig::loadsTheDemoProfile() {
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

void TestHostConfig::registryStandIn() {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString file = config.path() + QStringLiteral("/Morvex_Log3/registry.ini");
    QCOMPARE(HostSettings::standInFile(), file);

    // Opening a key creates it: the folder and the file appear.
    {
        HostSettings key(QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW"));
        QVERIFY(key.isOpen());
        QVERIFY(QFile::exists(file));
        QVERIFY(!key.valueExists(QStringLiteral("LotWDate_Date")));
        key.writeString(QStringLiteral("LotWDate_Date"), QStringLiteral("45678"));
    }
    QCOMPARE(QSettings(file, QSettings::IniFormat)
                 .value(QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/LotWDate_Date")),
             QVariant(QStringLiteral("45678")));

    // Both ways of writing a sub key by hand; an unquoted comma is read as the whole text.
    QTemporaryDir handWritten;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(handWritten.path()));
    writeFile(handWritten.path() + QStringLiteral("/Morvex_Log3/registry.ini"),
              "[Morvex_Log3]\r\n"
              "InstallPath=/opt/Morvex_Log/\r\n"
              "TfmEditNewQso\\TrustedQSLPatch=/usr/bin/tqsl\r\n"
              "[Morvex_Log3\\TfmSendQSOstoLotW]\r\n"
              "LotWDate_Date=45658,5\r\n");
    HostSettings host(QStringLiteral("Software\\Morvex_Log3"));
    HostSettings entry(QStringLiteral("Software\\Morvex_Log3\\TfmEditNewQso"));
    HostSettings dates(QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW"));
    QCOMPARE(host.readString(QStringLiteral("InstallPath")), QStringLiteral("/opt/Morvex_Log/"));
    QVERIFY(entry.valueExists(QStringLiteral("TrustedQSLPatch")));
    QCOMPARE(entry.readString(QStringLiteral("TrustedQSLPatch")), QStringLiteral("/usr/bin/tqsl"));
    QVERIFY(!host.valueExists(QStringLiteral("TrustedQSLPatch")));
    QCOMPARE(dates.readString(QStringLiteral("LotWDate_Date")), QStringLiteral("45658,5"));
    qunsetenv("XDG_CONFIG_HOME");
}

void TestHostConfig::keysThatCannotOpenAreSkipped() {
    TestProfile profile(5, QStringLiteral("/usr/bin/tqsl"));
    // A configuration folder that cannot be made (a file stands where its parent would be).
    const QString blocked = profile.root() + QStringLiteral("/not-a-folder");
    writeFile(blocked, "x");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocked + QStringLiteral("/config")));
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

void TestHostConfig::missingInstallPath() {
    TestProfile profile(5, QStringLiteral("/usr/bin/tqsl"));
    setRegistryValue(profile, QStringLiteral("Morvex_Log3/InstallPath"), QVariant());

    Loaded loaded;
    // The bare names find nothing: no log name, and the database cannot open.
    QVERIFY2(loaded.startup.error.contains(QLatin1String("db/logs.mdb")),
             qPrintable(loaded.startup.error));
    QVERIFY(!loaded.database.isOpen());
    QCOMPARE(loaded.config.installPath, QString());
    QCOMPARE(loaded.config.logName, QString());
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

void TestHostConfig::missingLogName() {
    TestProfile profile(5);
    writeFile(profile.installPath() + QStringLiteral("Morvex_Log3.ini"),
              "[EditNewQso]\r\nLastCall=DL1ABC\r\n");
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
    updateDatabase(profile, QStringLiteral("INSERT INTO Aconfig (LogName, LogFileName, LogSet) "
                                           "VALUES ('', 'Log_Unnamed', 'Spare')"));
    Loaded loaded;
    QCOMPARE(loaded.startup.error, QString());
    QCOMPARE(loaded.config.log.qsoTable, QStringLiteral("Log_Unnamed"));
    QCOMPARE(loaded.config.log.logSet, QStringLiteral("Spare"));
}

void TestHostConfig::blanksTrimmedAtStart() {
    TestProfile profile(5);
    updateDatabase(profile,
                   QStringLiteral("UPDATE Aconfig SET LogFileName = '  Log_Main ', LogSet = ' "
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

void TestHostConfig::badFrequencyFlagEndsLoading() {
    TestProfile profile(5, QStringLiteral("/usr/bin/tqsl"));
    const QString flag = QStringLiteral("Morvex_Log3/TfmEditNewQso/Freqformat%1_Checked");
    setRegistryValue(profile, flag.arg(2), QStringLiteral("-1"));
    setRegistryValue(profile, flag.arg(3), QStringLiteral("yes"));
    setRegistryValue(profile, flag.arg(4), QStringLiteral("True"));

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

void TestHostConfig::commaInDateEndsLoading() {
    TestProfile profile(5);
    setRegistryValue(profile, QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/LotWDate_Date"),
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

void TestHostConfig::stationLocations_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Home and Portable")
        << QByteArray("<StationDataFile>\n<StationData name=\"Home\">\n</StationData>\n"
                      "<StationData name=\"Portable\">\n</StationDataFile>\n")
        << QStringList{QStringLiteral("Home"), QStringLiteral("Portable")};
    QTest::newRow("indented, CR LF, duplicates in file order")
        << QByteArray("  <StationData name=\"Zulu\">\r\n\t<StationData name=\"Alpha\">\r\n"
                      "<StationData name=\"Zulu\">\r\n")
        << QStringList{QStringLiteral("Zulu"), QStringLiteral("Alpha"), QStringLiteral("Zulu")};
    QTest::newRow("names as written, first match of a line")
        << QByteArray("<StationData name=\"A &amp; B\"><StationData name=\"Second\">\n"
                      "<StationData name=\"\">\n")
        << QStringList{QStringLiteral("A &amp; B"), QString()};
    QTest::newRow("letter case and other attributes")
        << QByteArray("<stationdata name=\"lower\">\n<StationData id=\"1\" name=\"Later\">\n"
                      "<StationData name='single'>\n<CALL>StationData name=\"x\"</CALL>\n")
        << QStringList();
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF<StationData name=\"Z\xC3\xBCrich\">\n")
        << QStringList{QStringLiteral("Z\u00FCrich")};
}

void TestHostConfig::stationLocations() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/station_data");
    writeFile(file, content);
    QCOMPARE(ReadStationLocations(file), expected);
}

void TestHostConfig::stationFileAndSpecialFolder() {
    QTemporaryDir dir;
    QCOMPARE(ReadStationLocations(dir.path() + QStringLiteral("/missing")), QStringList());

    qputenv("TQSLDIR", QFile::encodeName(dir.path() + QStringLiteral("/tq")));
    QCOMPARE(StationDataFile(), dir.path() + QStringLiteral("/tq/station_data"));
    qunsetenv("TQSLDIR");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    QCOMPARE(StationDataFile(), dir.path() + QStringLiteral("/.tqsl/station_data"));
    qputenv("HOME", home);

    // The application-data folder is made when missing and has no trailing separator.
    const QString data = dir.path() + QStringLiteral("/data/home");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data + QLatin1Char('/')));
    QCOMPARE(SpecialFolderPath(26), data);
    QVERIFY(QFileInfo(data).isDir());
    QCOMPARE(SpecialFolderPath(5), QString());
    qunsetenv("XDG_DATA_HOME");
}

void TestHostConfig::hostIniFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QByteArray delphi("[Options]\r\nLogName=Wrong\r\n"
                            "[EditNewQso]\r\n"
                            "Path=C:\\Morvex_Log\\db\\\r\n"
                            "LogName=Main, 2024; portable\r\n"
                            "Quoted=\"  two blanks  \"\r\n"
                            "  Spaced  =  value  \r\n");
    QTest::newRow("comma and semicolon kept") << delphi << "EditNewQso"
                                              << "LogName"
                                              << "Main, 2024; portable";
    QTest::newRow("names without regard to case") << delphi << "editnewqso"
                                                  << "LOGNAME"
                                                  << "Main, 2024; portable";
    QTest::newRow("backslashes kept") << delphi << "EditNewQso"
                                      << "Path"
                                      << "C:\\Morvex_Log\\db\\";
    QTest::newRow("quotes removed") << delphi << "EditNewQso"
                                    << "Quoted"
                                    << "  two blanks  ";
    QTest::newRow("blanks trimmed") << delphi << "EditNewQso"
                                    << "Spaced"
                                    << "value";
    QTest::newRow("missing key") << delphi << "EditNewQso"
                                 << "Other"
                                 << "default";
    QTest::newRow("missing section") << delphi << "Nowhere"
                                     << "LogName"
                                     << "default";
}

void TestHostConfig::hostIniFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Morvex_Log3.ini");
    writeFile(file, content);
    QCOMPARE(ReadIniText(file, section, key, QStringLiteral("default")), expected);
    QCOMPARE(ReadIniText(file + QStringLiteral(".missing"), section, key, QStringLiteral("d")),
             QStringLiteral("d"));
}

QTEST_GUILESS_MAIN(TestHostConfig)
#include "tst_hostconfig.moc"
