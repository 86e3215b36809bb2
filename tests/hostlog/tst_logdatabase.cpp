/*
 * Tests LogDatabase against a generated demo profile, with most tests run once for the QSQLITE
 * driver and once for QODBC. Each test builds a Fixture that opens the profile's database through
 * the row's driver. The Fixture also holds a separate LogFile connection, which seeds rows and
 * reads back what LogDatabase wrote, so every write is checked from outside the connection under
 * test. Results from LogDatabase are walked with first, next and eof and read by field name;
 * changes follow the order edit, set, post. Failures arrive as thrown Error objects, which errorOf
 * turns into message text for the assertions.
 */
#include "LogFile.h"
#include "OutsidePath.h"
#include "TestProfile.h"
#include "core/Error.h"
#include "hostlog/JournaledWrites.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/SqlQsoResult.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace qslsync;

namespace {

// Inserts a QSO through the test's own connection and returns its key.
qlonglong insertQso(LogFile& raw, const QString& table, const QString& call, double band,
                    const QString& date, const QString& mode, int sent = 0,
                    const QString& time = QStringLiteral("12:00:00")) {
    // The key comes from the raw connection's insert, so tests can follow one row through
    // LogDatabase by that key. Any non-zero sent value becomes true: the -1 that exactRowEdit
    // passes sets the flag.
    Qso qso(call, date, time, band, mode);
    qso.sent = sent != 0;
    return raw.insert(table, qso);
}

// The file text is appended last to the ODBC connection string, so a caller can add further
// attributes after it, as failedCommitLeavesNoTransaction does with ";Timeout=300". On the QSQLITE
// branch the text is taken as a plain file name.
void openDatabase(LogDatabase& database, const QString& driver, const QString& file) {
    if (driver == QLatin1String("QSQLITE")) {
        database.openFile(file);
        return;
    }
    // The SQLite ODBC driver as registered by its package, else by the library's own path.
    try {
        // The first attempt passes the file through OutsidePath; only the fallback uses the plain
        // path. Only Error is caught, so if the fallback throws too, that error reaches the test
        // and fails it.
        database.openOdbc(QStringLiteral("Driver=SQLite3;Database=") + OutsidePath(file));
    } catch (const Error&) {
        database.openOdbc(
            QStringLiteral("Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=") +
            file);
    }
}

// The shared _data body for the driver-parametrised tests. Each row is named after its driver, so
// a failure report shows which driver failed.
void driverRows() {
    QTest::addColumn<QString>("driver");
    QTest::newRow("QSQLITE") << QStringLiteral("QSQLITE");
    QTest::newRow("QODBC") << QStringLiteral("QODBC");
}

// What a test needs: a demo profile, its database opened through the driver of the data row,
// and a connection of the test's own.
struct Fixture {
    // The members are initialised in declaration order, and both raw and the constructor read
    // profile's database file, so profile must stay declared first.
    TestProfile profile{20};
    // A fresh UUID gives each fixture its own name, so no two fixtures share one, even within a
    // single run.
    LogDatabase database{QUuid::createUuid().toString()};
    LogFile raw{profile.profile().databaseFile};

    // By the time the body runs, raw has already opened its own connection to the same file.
    explicit Fixture(const QString& driver) {
        openDatabase(database, driver, profile.profile().databaseFile);
    }
};

// Returns the message of an Error thrown by the action, or an empty QString when the action
// completes. Exceptions of any other type pass through and fail the test. Callers check for a
// non-empty result to assert that a call was refused.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.message();
    }
    return QString();
}

} // namespace

// QTest runs each private slot as a test. A slot that has a _data companion runs once for each row
// that the companion adds.
class TestLogDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openingNamesTheFile();
    void readLogSettings_data() { driverRows(); }
    void readLogSettings();
    void listLogTablesOfSet_data() { driverRows(); }
    void listLogTablesOfSet();
    void selectUnsentQsos_data() { driverRows(); }
    void selectUnsentQsos();
    void nothingUnsent_data() { driverRows(); }
    void nothingUnsent();
    void markExactlyTheGivenQsos_data() { driverRows(); }
    void markExactlyTheGivenQsos();
    // Has its own table instead of driverRows, because each row also carries the search terms and
    // the band expected back.
    void findQsos_data();
    void findQsos();
    void foundNeedsSecondColumn_data() { driverRows(); }
    void foundNeedsSecondColumn();
    void tableNames_data() { driverRows(); }
    void tableNames();
    void exactRowEdit_data() { driverRows(); }
    void exactRowEdit();
    void keyedReadsGainAskedFields_data() { driverRows(); }
    void keyedReadsGainAskedFields();
    void resultsStayIndependent_data() { driverRows(); }
    void resultsStayIndependent();
    void failedCommitLeavesNoTransaction_data() { driverRows(); }
    void failedCommitLeavesNoTransaction();
    // Has no driver column: this test checks SqlValues alone and never opens a database.
    void storedDateTexts_data();
    void storedDateTexts();
};

// openHostDatabase takes an install directory and looks for db/logs.mdb under it, as the
// assertions on the error text show.
void TestLogDatabase::openingNamesTheFile() {
    QTemporaryDir dir;
    // The trailing slash makes install plus "db/logs.mdb" spell the exact path that the error must
    // contain.
    const QString install = dir.path() + QLatin1Char('/');
    LogDatabase database;

    // A missing file is named and not created.
    QString error = errorOf([&] { database.openHostDatabase(install); });
    QVERIFY2(error.contains(install + QStringLiteral("db/logs.mdb")), qPrintable(error));
    // The failed open must leave no empty file behind at the path it named.
    QVERIFY(!QFile::exists(install + QStringLiteral("db/logs.mdb")));
    QVERIFY(!database.isOpen());

#ifndef Q_OS_WIN
    // Any other file than SQLite (an Access file, say) is named too.
    QDir(dir.path()).mkdir(QStringLiteral("db"));
    QFile access(install + QStringLiteral("db/logs.mdb"));
    QVERIFY(access.open(QIODevice::WriteOnly));
    // Writes a 20-byte header that does not begin the way a SQLite file does, so the open has to
    // tell the two kinds of file apart.
    access.write(QByteArray("\0\1\0\0Standard Jet DB\0", 20));
    access.close();
    // The same database object is reused after the earlier failed open, so a failure must leave it
    // able to try again.
    error = errorOf([&] { database.openHostDatabase(install); });
    QVERIFY2(error.contains(install + QStringLiteral("db/logs.mdb")) &&
                 error.contains(QLatin1String("not a SQLite")),
             qPrintable(error));
    QVERIFY(!database.isOpen());
#endif

    TestProfile profile(5);
    // With a real profile, the same object that failed twice now opens and reads settings.
    database.openHostDatabase(profile.installPath());
    QVERIFY(database.isOpen());
    QCOMPARE(database.logSettings(QStringLiteral("Main")).qsoTable, QStringLiteral("Log_Main"));

    // Every operation on a database that never opened says so instead of failing silently.
    LogDatabase closed(QStringLiteral("never-opened"));
    error = errorOf([&] { closed.logSettings(QStringLiteral("Main")); });
    QVERIFY2(error.contains(QLatin1String("not open")), qPrintable(error));
}

void TestLogDatabase::readLogSettings() {
    QFETCH(QString, driver);
    Fixture f(driver);

    // These values come from the demo profile that TestProfile writes.
    const LogSettings main = f.database.logSettings(QStringLiteral("Main"));
    QCOMPARE(main.qsoTable, QStringLiteral("Log_Main"));
    QCOMPARE(main.logSet, QStringLiteral("Home"));
    QCOMPARE(main.eqslUser, QStringLiteral("N0CALL"));
    QCOMPARE(main.eqslPassword, QStringLiteral("demo-eqsl-pass"));
    QCOMPARE(main.lotwUser, QStringLiteral("n0call"));
    QCOMPARE(main.lotwPassword, QStringLiteral("demo-lotw-pass"));

    // Unknown log: six empty texts, no error.
    const LogSettings none = f.database.logSettings(QStringLiteral("No such log"));
    for (const QString& text : {none.qsoTable, none.logSet, none.eqslUser, none.eqslPassword,
                                none.lotwUser, none.lotwPassword})
        QVERIFY(text.isEmpty());

    // A name holding a quote is a value like any other; the texts come back as stored.
    f.raw.run(QStringLiteral("INSERT INTO Aconfig (LogName, LogFileName, LogSet, EQSLUserName) "
                             "VALUES (?, ?, ?, ?)"),
              {QStringLiteral("O'Hara's log"), QStringLiteral("  Log_OHara "),
               QStringLiteral(" Home"), QVariant(QMetaType(QMetaType::QString))});
    // The name is bound as a value, so the quote needs no escaping. The leading and trailing
    // blanks come back untrimmed, and the null EQSLUserName reads as an empty string.
    const LogSettings quoted = f.database.logSettings(QStringLiteral("O'Hara's log"));
    QCOMPARE(quoted.qsoTable, QStringLiteral("  Log_OHara "));
    QCOMPARE(quoted.logSet, QStringLiteral(" Home"));
    QCOMPARE(quoted.eqslUser, QString());
}

void TestLogDatabase::listLogTablesOfSet() {
    QFETCH(QString, driver);
    Fixture f(driver);

    // Main comes before Portable in the list; the comparison is order-sensitive.
    QCOMPARE(f.database.tablesOfLogSet(QStringLiteral("Home")),
             QStringList({QStringLiteral("Log_Main"), QStringLiteral("Log_Portable")}));
    QCOMPARE(f.database.tablesOfLogSet(QStringLiteral("Contest")),
             QStringList{QStringLiteral("Log_Contest")});
    // A set with no logs gives an empty list, not an error.
    QCOMPARE(f.database.tablesOfLogSet(QStringLiteral("Nobody")), QStringList());
    // A log set that reads like a condition matches nothing.
    QCOMPARE(f.database.tablesOfLogSet(QStringLiteral("x' OR '1'='1")), QStringList());
}

void TestLogDatabase::selectUnsentQsos() {
    QFETCH(QString, driver);
    Fixture f(driver);
    const QString table = QStringLiteral("Log_Main");
    // Two unsent QSOs of one date, the later time first: the database's order stays.
    const qlonglong late =
        insertQso(f.raw, table, QStringLiteral("ZZ1LATE"), 14, QStringLiteral("2023-06-01"),
                  QStringLiteral("CW"), 0, QStringLiteral("23:00:00"));
    // early gets a higher ID than late. Both share one date, so in date-then-ID order late comes
    // first even though its time is later. This shows that the time plays no part in the order.
    const qlonglong early =
        insertQso(f.raw, table, QStringLiteral("ZZ1EARLY"), 14, QStringLiteral("2023-06-01"),
                  QStringLiteral("CW"), 0, QStringLiteral("01:00:00"));
    // The expected keys are read straight from the file in QSODate, ID order. More than two means
    // the demo profile holds unsent QSOs of its own besides the two inserted here.
    const QVariantList expected = f.raw.column(
        QStringLiteral("SELECT ID FROM Log_Main WHERE LOTWSent = 0 ORDER BY QSODate, ID"));
    QVERIFY(expected.size() > 2);

    auto unsent = f.database.unsentQsos(table);
    QCOMPARE(unsent->rowCount(), expected.size());
    QVERIFY(!unsent->isEmpty());
    QVariantList keys;
    QString previousDate;
    // The loop checks every row: each is unsent, and the QSODate texts never decrease. In
    // yyyy-MM-dd form, text order equals date order. The empty starting previousDate compares
    // below any date.
    for (unsent->first(); !unsent->eof(); unsent->next()) {
        keys << unsent->key();
        QVERIFY(!unsent->boolean(QStringLiteral("LOTWSent")));
        QVERIFY(unsent->text(QStringLiteral("QSODate")) >= previousDate);
        previousDate = unsent->text(QStringLiteral("QSODate"));
    }
    QCOMPARE(keys.size(), expected.size());
    // This only holds because the inserted date sorts before every demo QSO, which puts the two
    // new rows at the front.
    QCOMPARE(keys.mid(0, 2), (QVariantList{late, early}));
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(keys[i].toLongLong(), expected[i].toLongLong());

    // Going back to the first row after the walk starts over.
    unsent->first();
    // Calling first after the walk has reached eof rewinds to the first row again.
    QVERIFY(!unsent->eof());
    QCOMPARE(unsent->key().toLongLong(), late);
    QCOMPARE(unsent->date(QStringLiteral("QSODate")), QDate(2023, 6, 1));
    QCOMPARE(unsent->text(QStringLiteral("Callsign")), QStringLiteral("ZZ1LATE"));

    // A field the table lacks is an error naming it.
    const QString error = errorOf([&] { unsent->text(QStringLiteral("NoSuchField")); });
    // A field name the table lacks throws an Error naming that field; it does not return empty
    // text.
    QVERIFY2(error.contains(QLatin1String("NoSuchField")), qPrintable(error));
}

void TestLogDatabase::nothingUnsent() {
    QFETCH(QString, driver);
    Fixture f(driver);
    // Every Portable row becomes sent (-1), so the unsent query for that table matches nothing.
    f.raw.run(QStringLiteral("UPDATE Log_Portable SET LOTWSent = -1"));
    // The ID:LOTWSent pairs of all rows are joined into one text, so a single comparison later
    // shows whether any row changed.
    const QVariant before = f.raw.scalar(QStringLiteral("SELECT group_concat(ID || ':' || "
                                                        "LOTWSent) FROM Log_Portable"));

    auto unsent = f.database.unsentQsos(QStringLiteral("Log_Portable"));
    QCOMPARE(unsent->rowCount(), 0);
    QVERIFY(unsent->isEmpty());
    QVERIFY(unsent->eof());
    // On an empty result, first leaves the result at eof.
    unsent->first();
    QVERIFY(unsent->eof());
    // Reading from an empty result gives empty text, both by name and by index, where a lookup on
    // a filled result would throw.
    QCOMPARE(unsent->text(QStringLiteral("Callsign")), QString());
    QCOMPARE(unsent->textAt(1), QString());
    QVERIFY(!unsent->found());

    // Marking an empty key list must leave every row as it was; the snapshot comparison below
    // checks this.
    f.database.markAsSent(QStringLiteral("Log_Portable"), {});
    QCOMPARE(f.raw.scalar(QStringLiteral("SELECT group_concat(ID || ':' || LOTWSent) FROM "
                                         "Log_Portable")),
             before);
}

void TestLogDatabase::markExactlyTheGivenQsos() {
    QFETCH(QString, driver);
    Fixture f(driver);
    const QString table = QStringLiteral("Log_Contest");

    // The keys are collected before the new QSO is inserted, as an export would collect them.
    auto unsent = f.database.unsentQsos(table);
    QVariantList exported;
    for (unsent->first(); !unsent->eof(); unsent->next())
        exported << unsent->key();
    QVERIFY(!exported.isEmpty());
    // Entered in the host logger after the export, before the marking.
    const qlonglong later = insertQso(f.raw, table, QStringLiteral("ZZ9NEW"), 7,
                                      QStringLiteral("2025-02-01"), QStringLiteral("SSB"));

    // markAsSent marks only the keys it is given, never "all unsent rows now in the table".
    f.database.markAsSent(table, exported);

    // The row inserted after the export is the only unsent one left.
    QCOMPARE(f.raw.column(QStringLiteral("SELECT ID FROM Log_Contest WHERE LOTWSent = 0")),
             QVariantList{later});
    for (const QVariant& key : exported)
        QCOMPARE(
            f.raw.scalar(QStringLiteral("SELECT LOTWSent FROM Log_Contest WHERE ID = ?"), {key})
                .toInt(),
            -1);
}

// The band is passed as text, as the caller receives it. An expectedBand of 0 means the search
// should find nothing.
void TestLogDatabase::findQsos_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("expectedBand"); // 0: nothing found

    const QDate day(2024, 3, 9);
    for (const QString& driver : {QStringLiteral("QSQLITE"), QStringLiteral("QODBC")}) {
        // Returning the QTestData reference lets the row's values be chained with <<. The driver
        // prefix keeps row names unique across the two passes of the loop.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(driver + QLatin1Char(' ') + QLatin1String(name)));
        };
        row("whole MHz") << driver << "ZZ1FQ"
                         << "7" << day << "CW" << 7.0;
        row("decimal MHz") << driver << "ZZ1FQ"
                           << "1.8" << day << "CW" << 1.8;
        // "7.0" finds the QSO stored with band 7, so the band text is compared as a number, not as
        // text.
        row("same value, other text") << driver << "ZZ1FQ"
                                      << "7.0" << day << "CW" << 7.0;
        row("callsign with a quote") << driver << "O'ZZ1Q"
                                     << "14" << day << "FT8" << 14.0;
        // No ZZ1FQ QSO was inserted on 3.5, so this search finds nothing.
        row("other band") << driver << "ZZ1FQ"
                          << "3.5" << day << "CW" << 0.0;
        row("other date") << driver << "ZZ1FQ"
                          << "7" << day.addDays(1) << "CW" << 0.0;
        row("other mode") << driver << "ZZ1FQ"
                          << "7" << day << "SSB" << 0.0;
        // The quote and the condition are bound as part of the callsign, so they match no row.
        row("quote in a condition") << driver << "ZZ1FQ' OR '1'='1"
                                    << "7" << day << "CW" << 0.0;
    }
}

void TestLogDatabase::findQsos() {
    QFETCH(QString, driver);
    QFETCH(QString, call);
    QFETCH(QString, band);
    QFETCH(QDate, date);
    QFETCH(QString, mode);
    QFETCH(double, expectedBand);
    Fixture f(driver);
    const QString table = QStringLiteral("Log_Main");
    // Three QSOs share call, date and mode and differ only in band, so each band row can match at
    // most one of them.
    for (const double digiBand : {1.8, 7.0, 14.0})
        insertQso(f.raw, table, QStringLiteral("ZZ1FQ"), digiBand, QStringLiteral("2024-03-09"),
                  QStringLiteral("CW"));
    insertQso(f.raw, table, QStringLiteral("O'ZZ1Q"), 14, QStringLiteral("2024-03-09"),
              QStringLiteral("FT8"));

    auto found = f.database.findQsos(table, call, band, date, mode);
    // The no-match case must agree on all three signs: found is false, eof is true, and no rows
    // are counted.
    if (expectedBand == 0) {
        QVERIFY(!found->found());
        QVERIFY(found->eof());
        QCOMPARE(found->rowCount(), 0);
        return;
    }
    // Each search term set identifies exactly one seeded QSO, so one row is expected, and next
    // then reaches eof.
    QVERIFY(found->found());
    QCOMPARE(found->rowCount(), 1);
    QCOMPARE(found->text(QStringLiteral("Callsign")), call);
    QCOMPARE(found->number(QStringLiteral("DigiBand")), expectedBand);
    QCOMPARE(found->date(QStringLiteral("QSODate")), date);
    found->next();
    QVERIFY(found->eof());
}

void TestLogDatabase::foundNeedsSecondColumn() {
    QFETCH(QString, driver);
    Fixture f(driver);
    // A QSO whose second column (Callsign) is empty matches but does not count as found.
    insertQso(f.raw, QStringLiteral("Log_Main"), QStringLiteral(""), 7,
              QStringLiteral("2024-03-09"), QStringLiteral("CW"));
    auto result = f.database.findQsos(QStringLiteral("Log_Main"), QString(), QStringLiteral("7"),
                                      QDate(2024, 3, 9), QStringLiteral("CW"));
    // The row is there and the result is not at eof, yet found is false. found therefore depends
    // on the second column holding text, not on whether any row exists.
    QCOMPARE(result->rowCount(), 1);
    QVERIFY(!result->eof());
    QVERIFY(!result->found());

    // A band text that is no number is an error of the search, naming the text.
    const QString error = errorOf([&] {
        // "7,0" uses a comma as the decimal mark. It does not parse as a number, so the search
        // throws, quoting the text it got.
        f.database.findQsos(QStringLiteral("Log_Main"), QStringLiteral("ZZ1FQ"),
                            QStringLiteral("7,0"), QDate(2024, 3, 9), QStringLiteral("CW"));
    });
    QVERIFY2(error.contains(QLatin1String("'7,0'")), qPrintable(error));
}

void TestLogDatabase::tableNames() {
    QFETCH(QString, driver);
    Fixture f(driver);

    // A table name that would close the brackets is refused, naming it and the character.
    const QString hostile = QStringLiteral("Log_Main] WHERE 1=0; DROP TABLE Aconfig; --");
    // All four operations that take a table name must refuse the name before running any SQL.
    for (const auto& operation : std::initializer_list<std::function<void()>>{
             [&] { f.database.unsentQsos(hostile); }, [&] { f.database.markAsSent(hostile, {1}); },
             [&] {
                 f.database.findQsos(hostile, QStringLiteral("ZZ1FQ"), QStringLiteral("7"),
                                     QDate(2024, 3, 9), QStringLiteral("CW"));
             },
             [&] { f.database.columnsOf(hostile); }}) {
        const QString error = errorOf(operation);
        // The error has to name both the whole table name and the closing bracket found in it.
        QVERIFY2(error.contains(hostile) && error.contains(QLatin1String("\"]\"")),
                 qPrintable(error));
    }
    // Aconfig still holds the demo profile's three rows, so nothing in the refused name ran.
    QCOMPARE(f.raw.scalar(QStringLiteral("SELECT COUNT(*) FROM Aconfig")).toInt(), 3);

    // Blanks and quotes are fine between brackets; a table the database lacks is its error.
    f.raw.run(QStringLiteral("CREATE TABLE [Log O'Hara] (ID INTEGER PRIMARY KEY, Callsign TEXT, "
                             "QSODate TEXT, LOTWSent INTEGER)"));
    f.raw.run(QStringLiteral("INSERT INTO [Log O'Hara] (Callsign, QSODate, LOTWSent) VALUES "
                             "('ZZ1OH', '2024-01-01', 0)"));
    // A table name with a blank and a quote works once bracketed, and its one unsent row is found.
    QCOMPARE(f.database.unsentQsos(QStringLiteral("Log O'Hara"))->rowCount(), 1);
    const QString missing = errorOf([&] { f.database.unsentQsos(QStringLiteral("Log_Nowhere")); });
    // A well-formed name of a table that does not exist fails with the database's error, which
    // names that table.
    QVERIFY2(missing.contains(QLatin1String("Log_Nowhere")), qPrintable(missing));
}

void TestLogDatabase::exactRowEdit() {
    QFETCH(QString, driver);
    Fixture f(driver);
    const QString table = QStringLiteral("Log_Portable");
    // The two QSOs match the same search and differ only in time. Only the second gets LoTWRec =
    // 1, so writes can be traced to a single row.
    const qlonglong first =
        insertQso(f.raw, table, QStringLiteral("ZZ2DUP"), 14, QStringLiteral("2024-05-05"),
                  QStringLiteral("FT8"), -1, QStringLiteral("10:00:00"));
    const qlonglong second =
        insertQso(f.raw, table, QStringLiteral("ZZ2DUP"), 14, QStringLiteral("2024-05-05"),
                  QStringLiteral("FT8"), -1, QStringLiteral("10:30:00"));
    f.raw.run(QStringLiteral("UPDATE Log_Portable SET LoTWRec = 1 WHERE ID = ?"), {second});

    auto result = f.database.findQsos(table, QStringLiteral("ZZ2DUP"), QStringLiteral("14"),
                                      QDate(2024, 5, 5), QStringLiteral("FT8"));
    // Both QSOs match the search. The result starts on the lower key, the first one inserted.
    QCOMPARE(result->rowCount(), 2);
    QCOMPARE(result->key().toLongLong(), first);
    // The stored -1 reads as true and the stored 0 as false.
    QVERIFY(result->boolean(QStringLiteral("LOTWSent"))); // -1
    QVERIFY(!result->boolean(QStringLiteral("LoTWRec"))); // 0

    // Setting a field outside an edit, or one the table lacks, is refused.
    QVERIFY(
        !errorOf([&] { result->setText(QStringLiteral("Grid"), QStringLiteral("JN")); }).isEmpty());
    result->edit();
    // Within an edit, a field the table lacks throws and names that field.
    const QString county = errorOf([&] { result->setText(QStringLiteral("State9"), "x"); });
    QVERIFY2(county.contains(QLatin1String("State9")), qPrintable(county));

    result->setBoolean(QStringLiteral("LoTWRec"), true);
    result->setDateTime(QStringLiteral("LoTWRecDate"),
                        QDateTime(QDate(2024, 6, 1), QTime(8, 9, 10)));
    result->setText(QStringLiteral("Grid"), QStringLiteral("JO62QM"));
    result->setText(QStringLiteral("State1"), QStringLiteral("O'Brien"));
    // post writes the changes at once; the raw reads below confirm this through another
    // connection.
    result->post();
    // The result shows what was posted.
    QVERIFY(result->boolean(QStringLiteral("LoTWRec")));
    QCOMPARE(result->text(QStringLiteral("Grid")), QStringLiteral("JO62QM"));
    QCOMPARE(result->dateTime(QStringLiteral("LoTWRecDate")),
             QDateTime(QDate(2024, 6, 1), QTime(8, 9, 10)));

    // Written at once, in the stand-in's forms, and to that row only.
    const QString written = QStringLiteral("SELECT LoTWRec, LoTWRecDate, Grid, State1 FROM "
                                           "Log_Portable WHERE ID = ?");
    // In the file, true is stored as -1 and the date-time as "yyyy-MM-dd HH:mm:ss". The quote in
    // State1 is stored as given, and only the row under the cursor changes.
    QCOMPARE(f.raw.firstRow(written, {first}),
             (QVariantList{-1, QStringLiteral("2024-06-01 08:09:10"), QStringLiteral("JO62QM"),
                           QStringLiteral("O'Brien")}));
    // The matching twin keeps LoTWRec 1 and has no date, grid or state, so the write did not
    // spread to it.
    const QVariantList twin = f.raw.firstRow(written, {second});
    QCOMPARE(twin.size(), 4);
    QCOMPARE(twin[0].toInt(), 1);
    QVERIFY(twin[1].isNull());
    QVERIFY(twin[2].toString().isEmpty());
    QVERIFY(twin[3].isNull());

    // The walk goes on to the twin, which reads as confirmed (any non-zero is Yes).
    result->next();
    QVERIFY(!result->eof());
    QCOMPARE(result->key().toLongLong(), second);
    // The stored 1 reads as true, the same as -1: any non-zero value counts.
    QVERIFY(result->boolean(QStringLiteral("LoTWRec")));

    // A row deleted under the result is reported, not silently skipped.
    f.raw.run(QStringLiteral("DELETE FROM Log_Portable WHERE ID = ?"), {second});
    // After the row is deleted, edit and set still succeed; only post fails, and its error names
    // the missing key.
    result->edit();
    result->setText(QStringLiteral("Grid"), QStringLiteral("JO00"));
    const QString gone = errorOf([&] { result->post(); });
    QVERIFY2(gone.contains(QString::number(second)), qPrintable(gone));
}

void TestLogDatabase::keyedReadsGainAskedFields() {
    QFETCH(QString, driver);
    Fixture f(driver);
    const QString table = QStringLiteral("Log_Main");
    const qlonglong key = insertQso(f.raw, table, QStringLiteral("ZZ3KEY"), 7,
                                    QStringLiteral("2024-02-02"), QStringLiteral("SSB"));
    f.raw.run(QStringLiteral("UPDATE Log_Main SET State2 = 'Kent' WHERE ID = ?"), {key});
    // The first keyed read of the table starts with ID and Callsign and includes neither State2
    // nor IOTA.
    const QStringList first = f.database.keyedReadColumns(table).names;
    QCOMPARE(first.mid(0, 2), (QStringList{QStringLiteral("ID"), QStringLiteral("Callsign")}));
    QVERIFY(!first.contains(QStringLiteral("State2")) && !first.contains(QStringLiteral("IOTA")));

    // Fields the read left out, asked in any case, read as the log holds them and take writes.
    auto found = f.database.findQsoByKey(table, key, QStringLiteral("zz3key"), 7, QDate(2024, 2, 2),
                                         QStringLiteral("SSB"));
    QVERIFY(!found->eof() && found->found());
    // A field name in other case resolves, and the field the read left out still returns the
    // stored value.
    QCOMPARE(found->text(QStringLiteral("state2")), QStringLiteral("Kent"));
    found->edit();
    found->setText(QStringLiteral("IOTA"), QStringLiteral("EU-005"));
    found->post();
    // IOTA was not among the read's columns, yet it takes the write, reads back from the result
    // and reaches the file.
    QCOMPARE(found->text(QStringLiteral("IOTA")), QStringLiteral("EU-005"));
    QCOMPARE(f.raw.scalar(QStringLiteral("SELECT IOTA FROM Log_Main WHERE ID = ?"), {key}),
             QVariant(QStringLiteral("EU-005")));
    found->first();
    // Rewinding with first keeps the written value.
    QCOMPARE(found->text(QStringLiteral("IOTA")), QStringLiteral("EU-005"));

    // Later reads of the table take them with the row, as the table spells them; a field the
    // table lacks stays an error.
    QVERIFY(f.database.keyedReadColumns(table).names.contains(QStringLiteral("State2")));
    f.raw.run(QStringLiteral("UPDATE Log_Main SET State2 = 'Sussex' WHERE ID = ?"), {key});
    // A new keyed read fetches the row afresh, so it sees the value changed through the raw
    // connection.
    auto again = f.database.qsoByKey(table, key);
    QCOMPARE(again->text(QStringLiteral("State2")), QStringLiteral("Sussex"));
    const QString lacking = errorOf([&] { again->text(QStringLiteral("State9")); });
    // A field the table truly lacks still throws and names that field.
    QVERIFY2(lacking.contains(QLatin1String("State9")), qPrintable(lacking));

    // In a preview, a field read late shows what the preview set meanwhile.
    JournaledWrites preview(f.database);
    // From here on, posts through this database go to the preview object until it is detached.
    f.database.setJournaledWrites(&preview);
    // Two results for the same key are taken before any write. early reads State4 only after
    // setter has posted, and it shows the preview's value.
    auto early = f.database.qsoByKey(table, key);
    auto setter = f.database.qsoByKey(table, key);
    setter->edit();
    setter->setText(QStringLiteral("State4"), QStringLiteral("Devon"));
    setter->post();
    QCOMPARE(early->text(QStringLiteral("State4")), QStringLiteral("Devon"));
    // After detaching, the file still holds no State4 for the row, so the posted value did not
    // reach the file.
    f.database.setJournaledWrites(nullptr);
    QVERIFY(f.raw.scalar(QStringLiteral("SELECT State4 FROM Log_Main WHERE ID = ?"), {key})
                .toString()
                .isEmpty());
}

void TestLogDatabase::resultsStayIndependent() {
    QFETCH(QString, driver);
    Fixture f(driver);
    // The expected count is read before the walk starts; more than two rows make the walk long
    // enough to interleave other calls.
    const int expected =
        f.raw.scalar(QStringLiteral("SELECT COUNT(*) FROM Log_Main WHERE LOTWSent = 0")).toInt();
    QVERIFY(expected > 2);

    // The log-selector poll and a search run while a workflow walks its result.
    auto unsent = f.database.unsentQsos(QStringLiteral("Log_Main"));
    int walked = 0;
    QVariantList keys;
    // Within each step of the walk, settings, log-set and search calls run on the same database.
    // The walk must still visit exactly the expected number of rows.
    for (unsent->first(); !unsent->eof(); unsent->next()) {
        ++walked;
        keys << unsent->key();
        QCOMPARE(f.database.logSettings(QStringLiteral("Portable")).qsoTable,
                 QStringLiteral("Log_Portable"));
        QCOMPARE(f.database.tablesOfLogSet(QStringLiteral("Contest")).size(), 1);
        auto other =
            f.database.findQsos(QStringLiteral("Log_Contest"), QStringLiteral("ZZ0NONE"),
                                QStringLiteral("7"), QDate(2024, 1, 1), QStringLiteral("CW"));
        QVERIFY(!other->found());
    }
    QCOMPARE(walked, expected);
    // Marking while the walked result is still held.
    f.database.markAsSent(QStringLiteral("Log_Main"), keys);
    // Marking every walked key while the result is still held leaves no unsent row in Log_Main.
    QCOMPARE(
        f.raw.scalar(QStringLiteral("SELECT COUNT(*) FROM Log_Main WHERE LOTWSent = 0")).toInt(),
        0);
}

// Another program reads the log while the QSOs are marked, and holds its read lock longer than
// the database waits: the marking fails and says so, none of it stays, and the connection is
// left outside any transaction, so a later change is written at once and not lost when the
// program closes.
void TestLogDatabase::failedCommitLeavesNoTransaction() {
    QFETCH(QString, driver);
    TestProfile profile(20);
    const QString file = profile.profile().databaseFile;
    LogDatabase database{QUuid::createUuid().toString()};
    // Waits for a lock a short while only, so the test does not sit out the usual wait.
    if (driver == QLatin1String("QSQLITE")) {
        // The connection is first opened normally, then closed and reopened with a 300 ms busy
        // timeout. The option only takes effect on open, so the close has to come first.
        database.openFile(file);
        QSqlDatabase db = database.connection();
        db.close();
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=300"));
        QVERIFY(db.open());
    } else {
        // openDatabase puts the file last in the connection string, so ";Timeout=300" becomes
        // another ODBC attribute.
        openDatabase(database, driver, file + QStringLiteral(";Timeout=300"));
    }
    LogFile raw(file);
    const QString table = QStringLiteral("Log_Contest");
    const QString unsentCount =
        QStringLiteral("SELECT COUNT(*) FROM Log_Contest WHERE LOTWSent = 0");
    const int unsentBefore = raw.scalar(unsentCount).toInt();
    QVERIFY(unsentBefore > 0);
    const QVariantList keys =
        raw.column(QStringLiteral("SELECT ID FROM Log_Contest WHERE LOTWSent = 0"));

    // COMMIT runs only after errorOf returns, so raw keeps its read open for the whole markAsSent
    // call.
    raw.run(QStringLiteral("BEGIN"));
    raw.scalar(QStringLiteral("SELECT COUNT(*) FROM Log_Contest"));
    const QString error = errorOf([&] { database.markAsSent(table, keys); });
    raw.run(QStringLiteral("COMMIT"));

    // The error names the table and says that none of the QSOs were marked.
    QVERIFY2(error.contains(table) && error.contains(QLatin1String("could not be marked")) &&
                 error.contains(QLatin1String("None of them")),
             qPrintable(error));
    // The unsent count is unchanged, so no part of the failed marking remains.
    QCOMPARE(raw.scalar(unsentCount).toInt(), unsentBefore);

    // Searching before the insert finds nothing, which rules out a leftover row.
    auto later = database.findQsos(QStringLiteral("Log_Main"), QStringLiteral("ZZ9LATER"),
                                   QStringLiteral("14"), QDate(2024, 5, 5), QStringLiteral("FT8"));
    QVERIFY(!later->found());
    const qlonglong key = insertQso(raw, QStringLiteral("Log_Main"), QStringLiteral("ZZ9LATER"), 14,
                                    QStringLiteral("2024-05-05"), QStringLiteral("FT8"));
    later = database.findQsos(QStringLiteral("Log_Main"), QStringLiteral("ZZ9LATER"),
                              QStringLiteral("14"), QDate(2024, 5, 5), QStringLiteral("FT8"));
    QVERIFY(later->found());
    // This edit is on the same connection whose commit failed. The raw read below shows the post
    // is written at once and not held in a transaction that was left open.
    later->edit();
    later->setText(QStringLiteral("Grid"), QStringLiteral("JO62"));
    later->post();
    // Another connection sees it at once: it is not held in a transaction.
    QCOMPARE(raw.scalar(QStringLiteral("SELECT Grid FROM Log_Main WHERE ID = ?"), {key}),
             QVariant(QStringLiteral("JO62")));

    // And once the lock is gone, the marking goes through.
    database.markAsSent(table, keys);
    // keys was every unsent row in Log_Contest, so once the lock is gone none remain unsent.
    QCOMPARE(raw.scalar(unsentCount).toInt(), 0);
}

// Milliseconds are dropped, local time is written as it stands without conversion, years are
// padded to four digits (999 becomes 0999), and longer years are written in full. An invalid value
// gives empty text for both forms.
void TestLogDatabase::storedDateTexts_data() {
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    QTest::newRow("UTC, milliseconds dropped")
        << QDateTime(QDate(2026, 12, 13), QTime(7, 5, 9, 123), Qt::UTC)
        << QStringLiteral("2026-12-13") << QStringLiteral("2026-12-13 07:05:09");
    QTest::newRow("local time as it stands")
        << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::LocalTime)
        << QStringLiteral("2024-02-29") << QStringLiteral("2024-02-29 23:59:59");
    QTest::newRow("year below 1000")
        << QDateTime(QDate(999, 1, 2), QTime(0, 0), Qt::UTC) << QStringLiteral("0999-01-02")
        << QStringLiteral("0999-01-02 00:00:00");
    QTest::newRow("last year of four digits")
        << QDateTime(QDate(9999, 12, 31), QTime(12, 0), Qt::UTC) << QStringLiteral("9999-12-31")
        << QStringLiteral("9999-12-31 12:00:00");
    QTest::newRow("year of five digits")
        << QDateTime(QDate(10000, 1, 1), QTime(1, 2, 3), Qt::UTC) << QStringLiteral("10000-01-01")
        << QStringLiteral("10000-01-01 01:02:03");
    QTest::newRow("invalid") << QDateTime() << QString() << QString();
}

// The SQLite stand-in keeps dates as "yyyy-MM-dd" and date-times as "yyyy-MM-dd HH:mm:ss".
void TestLogDatabase::storedDateTexts() {
    QFETCH(QDateTime, value);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    const SqlValues values{false};
    // date and dateTime return QVariants, and their toString gives the exact text that the
    // database stores.
    QCOMPARE(values.date(value.date()).toString(), date);
    QCOMPARE(values.dateTime(value).toString(), dateTime);
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestLogDatabase)
#include "tst_logdatabase.moc"
