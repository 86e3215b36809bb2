/*
 * Checks how the host logger's settings are read. Booleans and day numbers are parsed from text,
 * and a failure throws an Error that quotes the input. Outside Windows, an INI file under
 * XDG_CONFIG_HOME stands in for the registry. The application-data folder is found and created,
 * and single values are read from the host logger's own INI file. Tests that change an environment
 * variable hold a SeamGuard for as long as they need the change. Each data-driven slot pairs with
 * a _data slot whose rows QTest runs one by one.
 */
#include "SeamGuard.h"
#include "TestProfile.h"
#include "core/Error.h"
#include "hostlog/BooleanText.h"
#include "hostlog/DayNumber.h"
#include "hostlog/HostSettings.h"
#include "hostlog/IniFile.h"
#include "hostlog/SpecialFolder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace qslsync;

class TestHostConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void booleanText_data();
    void booleanText();
    void dayNumbers_data();
    void dayNumbers();
    void registryStandIn();
    void specialFolder();
    void hostIniFile_data();
    void hostIniFile();
};

void TestHostConfig::booleanText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // 0 false, 1 true, -1 conversion error
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("one") << "1" << 1;
    // Any number other than zero counts as true, so -1 and 0.5 both give true, while 0.0 gives
    // false.
    QTest::newRow("minus one") << "-1" << 1;
    QTest::newRow("decimal") << "0.5" << 1;
    QTest::newRow("decimal zero") << "0.0" << 0;
    // The words True and False match without regard to case, but other words such as yes are
    // conversion errors.
    QTest::newRow("True") << "True" << 1;
    QTest::newRow("upper case") << "TRUE" << 1;
    QTest::newRow("False") << "False" << 0;
    QTest::newRow("mixed case") << "fAlSe" << 0;
    QTest::newRow("yes") << "yes" << -1;
    QTest::newRow("empty") << "" << -1;
    // A comma is not read as a decimal point, so 0,5 fails instead of giving true.
    QTest::newRow("comma decimal") << "0,5" << -1;
    QTest::newRow("not a number") << "nan" << -1;
}

void TestHostConfig::booleanText() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    // Rows marked 0 or 1 compare the result. Rows marked -1 must throw an Error whose message
    // holds the input in single quotes, so the empty row must show ''.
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
    // Whole numbers count days from the day given for 0, and negative numbers go back before it;
    // 45658 lands on the first day of 2025, as the later row shows.
    QTest::newRow("day zero") << "0" << QDate(1899, 12, 30);
    QTest::newRow("day before") << "-1" << QDate(1899, 12, 29);
    QTest::newRow("new year 2025") << "45658" << QDate(2025, 1, 1);
    // A fraction is the time of day and is dropped, so 45658.75 gives the same day as 45658.
    QTest::newRow("time of day dropped") << "45658.75" << QDate(2025, 1, 1);
    QTest::newRow("leap day") << "45351" << QDate(2024, 2, 29);
    // Only a dot is taken as the decimal point, and no group separator is allowed, so both of
    // these rows must fail.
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
        // The day goes back to text only for whole-number input, since a dropped fraction cannot
        // return; 45658 must give exactly 45658 again.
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

void TestHostConfig::registryStandIn() {
#ifdef Q_OS_WIN
    QSKIP("Windows has the registry itself (tests/win32/tst_registryprofile)");
#endif
    QTemporaryDir config;
    std::optional<SeamGuard> configHome;
    configHome.emplace(EnvironmentVariable("XDG_CONFIG_HOME"), QFile::encodeName(config.path()));
    const QString file = config.path() + QStringLiteral("/Morvex_Log3/registry.ini");
    QCOMPARE(HostSettings::standInFile(), file);

    // Opening a key creates it: the folder and the file appear.
    {
        // Opening the key makes the folder and file. The leading Software segment is not part of
        // the INI group, as the QSettings read below looks the value up under the remaining path
        // with slashes.
        HostSettings key(QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW"));
        QVERIFY(key.isOpen());
        QVERIFY(QFile::exists(file));
        QVERIFY(!key.valueExists(QStringLiteral("LotWDate_Date")));
        // The key goes out of scope before the QSettings read below, which must then find the
        // value written in the file.
        key.writeString(QStringLiteral("LotWDate_Date"), QStringLiteral("45678"));
    }
    QCOMPARE(QSettings(file, QSettings::IniFormat)
                 .value(QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/LotWDate_Date")),
             QVariant(QStringLiteral("45678")));

    // Both ways of writing a sub key by hand; an unquoted comma is read as the whole text.
    QTemporaryDir handWritten;
    // The first guard is reset before the second takes the same variable, so only one guard holds
    // it at a time.
    configHome.reset();
    configHome.emplace(EnvironmentVariable("XDG_CONFIG_HOME"),
                       QFile::encodeName(handWritten.path()));
    // The file gives one sub key's value as sub\name inside the parent section, and another sub
    // key as its own section. It leaves the comma in 45658,5 unquoted, with CRLF line ends.
    QVERIFY(WriteFile(handWritten.path() + QStringLiteral("/Morvex_Log3/registry.ini"),
                      "[Morvex_Log3]\r\n"
                      "InstallPath=/opt/Morvex_Log/\r\n"
                      "TfmEditNewQso\\TrustedQSLPatch=/usr/bin/tqsl\r\n"
                      "[Morvex_Log3\\TfmSendQSOstoLotW]\r\n"
                      "LotWDate_Date=45658,5\r\n"));
    HostSettings host(QStringLiteral("Software\\Morvex_Log3"));
    HostSettings entry(QStringLiteral("Software\\Morvex_Log3\\TfmEditNewQso"));
    HostSettings dates(QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW"));
    QCOMPARE(host.readString(QStringLiteral("InstallPath")), QStringLiteral("/opt/Morvex_Log/"));
    QVERIFY(entry.valueExists(QStringLiteral("TrustedQSLPatch")));
    QCOMPARE(entry.readString(QStringLiteral("TrustedQSLPatch")), QStringLiteral("/usr/bin/tqsl"));
    // A value written as sub\name belongs to the sub key only and is not seen from the parent key.
    QVERIFY(!host.valueExists(QStringLiteral("TrustedQSLPatch")));
    // The unquoted comma must not turn the value into a list; readString gives back the whole
    // text.
    QCOMPARE(dates.readString(QStringLiteral("LotWDate_Date")), QStringLiteral("45658,5"));
}

void TestHostConfig::specialFolder() {
#ifdef Q_OS_WIN
    QSKIP("Windows asks the shell (tests/win32/tst_registryprofile)");
#endif
    // The application-data folder is made when missing and has no trailing separator.
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data/home");
    // XDG_DATA_HOME is given with a trailing slash and names a folder that does not exist yet.
    // SpecialFolderPath must drop the slash and create the folder.
    const SeamGuard dataHome(EnvironmentVariable("XDG_DATA_HOME"),
                             QFile::encodeName(data + QLatin1Char('/')));
    QCOMPARE(SpecialFolderPath(csidlAppData), data);
    QVERIFY(QFileInfo(data).isDir());
    // A folder id other than csidlAppData gives an empty path on this system.
    QCOMPARE(SpecialFolderPath(5), QString());
}

void TestHostConfig::hostIniFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Text in the host logger's INI style: CRLF lines, and LogName in two sections so the wrong
    // section would give Wrong. It also has a path ending in a backslash, a quoted value with
    // inner blanks, and blanks around a key and its value.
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
    // A missing key or a missing section both give the default passed in, here default.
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
    QVERIFY(WriteFile(file, content));
    QCOMPARE(ReadIniText(file, section, key, QStringLiteral("default")), expected);
    // A file that does not exist also gives the default, here d, instead of an error.
    QCOMPARE(ReadIniText(file + QStringLiteral(".missing"), section, key, QStringLiteral("d")),
             QStringLiteral("d"));
}

QTEST_GUILESS_MAIN(TestHostConfig)
#include "tst_hostconfig.moc"
