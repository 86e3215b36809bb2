/*
 * Opens the host logger's log database and serves the workflows' reads and writes over one named
 * connection. The file's first bytes choose the driver: QSQLITE for a SQLite file, and otherwise,
 * on Windows, the Access ODBC driver. QSO reads come back as SqlQsoResult objects over a
 * QsoSelection built here. Repeated writes go through the statement cache. While JournaledWrites
 * is set, marking as sent goes through it, and it calls updateRow back. Each table's column list
 * is cached and is cleared whenever a connection is added, so a table's primary key is always its
 * first column in the open database.
 */
#include "LogDatabase.h"

#include "JournaledWrites.h"
#include "LogRowValues.h"
#include "SqlQsoResult.h"
#include "core/Decimal.h"
#include "core/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <exception>
#include <optional>

namespace qslsync {

namespace {

// The first 16 bytes of a SQLite file. The explicit length keeps the terminating NUL in the array,
// so openFile compares all 16 bytes it reads.
const QByteArray sqliteHeader("SQLite format 3\0", 16);

#ifdef Q_OS_WIN
// The value of an ODBC connection string attribute. A path holding ";", "{" or "}" would end the
// attribute early, so it goes between braces with "}" doubled.
QString odbcValue(const QString& value) {
    // A path holding none of the three characters is returned unchanged. A path holding ";" comes
    // back wrapped in braces.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')))
        return value;
    QString escaped = value;
    // Doubling "}" before wrapping stops an inner brace from closing the braced value: a}b becomes
    // {a}}b}.
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}
#endif

// A transaction that is never left open. A failed commit keeps the transaction open (SQLite
// when another program holds its read lock past the wait; ODBC leaves autocommit off): every
// later change would then be thrown away when the program closes. So a failed commit is rolled
// back, and so is a transaction whose scope is left without a commit, whatever the exception.
class Transaction {
public:
    // The transaction begins here. open_ records whether the database accepted it, so a
    // transaction that never began is neither committed nor rolled back.
    explicit Transaction(QSqlDatabase db) : db_(std::move(db)), open_(db_.transaction()) {}
    ~Transaction() {
        // This point is reached with open_ still set only when the scope is left without commit(),
        // for example by an exception.
        if (open_)
            db_.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The database's reason when the commit failed; the transaction is rolled back then.
    std::optional<QString> commit() {
        if (!open_)
            return std::nullopt;
        // Cleared before committing, so the destructor neither rolls back a committed transaction
        // nor rolls back a second time after the rollback below.
        open_ = false;
        if (db_.commit())
            return std::nullopt;
        // The reason is read before the rollback, because a failed rollback would replace
        // lastError.
        QString reason = db_.lastError().text();
        if (!db_.rollback())
            reason += QStringLiteral(" (rolling back failed too: %1)").arg(db_.lastError().text());
        return reason;
    }

private:
    QSqlDatabase db_;
    bool open_ = false;
};

} // namespace

LogDatabase::LogDatabase(const QString& connectionName) : connectionName_(connectionName) {}

LogDatabase::~LogDatabase() {
    // The cached statements are dropped first, so no prepared query still uses the connection when
    // it is closed and removed.
    statements_.clear();
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

void LogDatabase::openHostDatabase(const QString& installPath) {
    // installPath is appended to as it stands, so it must already end with a separator.
    openFile(installPath + QStringLiteral("db/logs.mdb"));
}

void LogDatabase::addConnection(const QString& driver, const QString& databaseName) {
    // A new connection may open a different database, so the old one's cached columns, keyed read
    // columns and prepared statements are dropped.
    tableColumns_.clear();
    keyedReadColumns_.clear();
    statements_.clear();
    // An existing connection with this name is closed and removed before addDatabase reuses the
    // name.
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName_);
    db.setDatabaseName(databaseName);
}

void LogDatabase::openFile(const QString& path) {
    const QString shown = QFileInfo(path).absoluteFilePath();
    QFile file(path);
    // Existence is checked first, because QSQLITE would create an empty database at a missing
    // path.
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("The log database \"%1\" does not exist. Check the host "
                                   "logger's install folder (InstallPath).")
                        .arg(shown));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The log database \"%1\" cannot be read: %2.")
                        .arg(shown, file.errorString()));
    // The header alone chooses the driver, not the extension: a logs.mdb holding SQLite data opens
    // with QSQLITE. A file shorter than 16 bytes reads short and counts as not SQLite.
    const bool isSqlite = file.read(sqliteHeader.size()) == sqliteHeader;
    file.close();

    if (isSqlite) {
        // The file exists, so QSQLITE opens it rather than creating an empty database.
        nativeTypes_ = false;
        addConnection(QStringLiteral("QSQLITE"), path);
        // database() is called with open set to false, so the open below is the only attempt and
        // its failure is reported with the driver's message.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (!db.open())
            throw Error(QStringLiteral("The log database \"%1\" cannot be opened: %2")
                            .arg(shown, db.lastError().text()));
        // A run's writes, grouped into one transaction for a fraction of a second, touch QSOs
        // all over the log in report order. With SQLite's default cache of 2 MB they no longer
        // fit, and SQLite writes them to the file before the commit, syncing its rollback
        // journal each time; 16 MB holds them.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -16384"));
        return;
    }
#ifdef Q_OS_WIN
    QString lastError;
    // The driver for .mdb and .accdb files is tried first, then the one for .mdb only. lastError
    // keeps the last attempt's message for the error thrown when neither opens.
    for (const QString& driver : {QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)"),
                                  QStringLiteral("Microsoft Access Driver (*.mdb)")}) {
        nativeTypes_ = true;
        addConnection(QStringLiteral("QODBC"),
                      QStringLiteral("DRIVER={%1};DBQ=%2")
                          .arg(driver, odbcValue(QDir::toNativeSeparators(path))));
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.open())
            return;
        lastError = db.lastError().text();
    }
    throw Error(QStringLiteral("The log database \"%1\" cannot be opened with the Microsoft "
                               "Access ODBC driver: %2")
                    .arg(shown, lastError));
#else
    throw Error(QStringLiteral("The log database \"%1\" is not a SQLite database. On this system "
                               "only a SQLite log database can be opened.")
                    .arg(shown));
#endif
}

void LogDatabase::openOdbc(const QString& connectionString) {
    // Only a connection string that names the Access driver gets Access's own date and Yes/No
    // types. Any other ODBC source gets the text and numbers used for SQLite.
    nativeTypes_ =
        connectionString.contains(QLatin1String("Microsoft Access Driver"), Qt::CaseInsensitive);
    addConnection(QStringLiteral("QODBC"), connectionString);
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.open())
        throw Error(QStringLiteral("The log database cannot be opened through ODBC: %1")
                        .arg(db.lastError().text()));
}

bool LogDatabase::isOpen() const {
    // contains is checked first, because database() returns an invalid handle for an unknown name.
    return QSqlDatabase::contains(connectionName_) &&
           QSqlDatabase::database(connectionName_, false).isOpen();
}

QSqlDatabase LogDatabase::connection() const {
    return QSqlDatabase::database(connectionName_, false);
}

QSqlDatabase LogDatabase::openConnection() const {
    // Every read and write takes its connection from here, so each one fails with the same
    // readable message when the database was never opened.
    if (!isOpen())
        throw Error(QStringLiteral("The host logger's log database is not open. Check the host "
                                   "logger's install folder (InstallPath) and start the program "
                                   "again."));
    return connection();
}

LogSettings LogDatabase::logSettings(const QString& logName) {
    QSqlQuery query =
        RunStatement(openConnection(), QStringLiteral("SELECT * FROM Aconfig WHERE LogName = ?"),
                     {SqlValues::text(logName)}, QStringLiteral("Aconfig"));
    // The record is taken before next(), so a field missing from Aconfig is reported even when the
    // log has no row. With no row, each field reads as empty text.
    const QSqlRecord record = query.record();
    const bool found = query.next();
    const auto read = [&](const QString& field) {
        const int index = record.indexOf(field);
        if (index < 0)
            throw Error(QStringLiteral("The table Aconfig has no field %1.").arg(field));
        // Only the first matching row is used; further rows with the same LogName are ignored.
        return found ? query.value(index).toString() : QString();
    };
    LogSettings settings;
    settings.qsoTable = read(QStringLiteral("LogFileName"));
    settings.logSet = read(QStringLiteral("LogSet"));
    settings.eqslUser = read(QStringLiteral("EQSLUserName"));
    settings.eqslPassword = read(QStringLiteral("EQSLPassword"));
    settings.lotwUser = read(QStringLiteral("ELotWUserName"));
    settings.lotwPassword = read(QStringLiteral("ELotWPassword"));
    return settings;
}

QStringList LogDatabase::tablesOfLogSet(const QString& logSet) {
    QSqlQuery query = RunStatement(
        openConnection(), QStringLiteral("SELECT LogFileName FROM Aconfig WHERE LogSet = ?"),
        {SqlValues::text(logSet)}, QStringLiteral("Aconfig"));
    QStringList tables;
    while (query.next())
        tables << query.value(0).toString();
    return tables;
}

std::unique_ptr<QsoResult> LogDatabase::unsentQsos(const QString& table) {
    // Streamed: an export of a large backlog keeps memory flat.
    return std::make_unique<SqlQsoResult>(
        *this, openConnection(), SqlValues{nativeTypes_},
        QsoSelection{.table = table,
                     .condition = QStringLiteral("WHERE LOTWSent = 0"),
                     .values = {},
                     .order = QStringLiteral("ORDER BY QSODate"),
                     .streamed = true,
                     .columns = {}});
}

const QStringList& LogDatabase::tableColumns(const QString& table) {
    // The cache is keyed by the table name exactly as given, so a name that differs only in case
    // is read and cached separately.
    if (const auto known = tableColumns_.constFind(table); known != tableColumns_.cend())
        return *known;
    const QStringList columns = columnsOf(table);
    // An empty list would leave primaryKeyOf without a first column, so the error is raised here.
    if (columns.isEmpty())
        throw Error(QStringLiteral("The table %1 has no columns.").arg(table));
    return *tableColumns_.insert(table, columns);
}

QString LogDatabase::primaryKeyOf(const QString& table) {
    // The first column is taken as the primary key by position alone, and every keyed write and
    // read in this class relies on that.
    return tableColumns(table).first();
}

SelectedColumns LogDatabase::keyedReadColumns(const QString& table) {
    if (const auto known = keyedReadColumns_.constFind(table); known != keyedReadColumns_.cend())
        return *known;
    SelectedColumns read;
    // mid(0, 2) gives the key and the second column, or only the key in a table with one column.
    for (const QString& column : tableColumns(table).mid(0, 2))
        read.add(column);
    // The entry is stored before the description fields are added, because addKeyedReadColumn
    // appends to this cached entry.
    keyedReadColumns_.insert(table, read);
    for (const QString& field : QsoDescriptionFields())
        addKeyedReadColumn(table, field);
    return keyedReadColumns_.value(table);
}

QString LogDatabase::addKeyedReadColumn(const QString& table, const QString& field) {
    const QStringList& columns = tableColumns(table);
    // The match ignores case, and the table's own spelling is what gets added and returned. A
    // field callsign in a table whose column is Callsign adds and returns Callsign.
    const auto column = std::find_if(columns.cbegin(), columns.cend(), [&](const QString& name) {
        return name.compare(field, Qt::CaseInsensitive) == 0;
    });
    if (column == columns.cend())
        return {};
    SelectedColumns& read = keyedReadColumns_[table];
    // A column already present, in any case, is not added a second time.
    if (!read.names.contains(*column, Qt::CaseInsensitive))
        read.add(*column);
    return *column;
}

void LogDatabase::markAsSent(const QString& table, const QVariantList& keys) {
    // With journaled writes set, each QSO is marked through them rather than in one local
    // transaction here.
    if (writes_) {
        markAsSentJournaled(table, keys);
        return;
    }
    QSqlDatabase db = openConnection();
    const QString statement = QStringLiteral("UPDATE %1 SET LOTWSent = ? WHERE %2 = ?")
                                  .arg(quotedName(table), quotedName(primaryKeyOf(table)));
    // The value true as SqlValues gives it for this database's types.
    const QVariant sent = SqlValues{nativeTypes_}.boolean(true);
    // One transaction makes marking a large upload fast; rows marked before a statement fails
    // are committed all the same, as if each had been written on its own.
    Transaction transaction(db);
    // An Error from one row is held until after the commit, so the rows marked before it are still
    // committed. Any other exception leaves the scope, and the Transaction destructor rolls
    // everything back.
    std::exception_ptr failed;
    try {
        for (const QVariant& key : keys)
            runRepeated(statement, {sent, key}, table);
    } catch (const Error&) {
        failed = std::current_exception();
    }
    // commit() has already rolled back after a failed commit, hence "none of them was marked". In
    // that case the held row error is dropped and the commit error is thrown instead.
    if (const std::optional<QString> reason = transaction.commit())
        throw Error(QStringLiteral("The QSOs of the table %1 could not be marked as sent: %2. "
                                   "None of them was marked; the log is as it was before.")
                        .arg(table, *reason));
    if (failed)
        std::rethrow_exception(failed);
}

QList<RowChange> LogDatabase::markAsSentChanges(const QString& table, const QVariantList& keys) {
    const QString sentField = QStringLiteral("LOTWSent");
    // One read covers all the keys before any is changed. It gets each QSO's describing fields and
    // LOTWSent, so the journal's old value is the one the write replaces.
    const LogRowValues now =
        LogRowValues::read(*this, table, QsoDescriptionFields() + QStringList{sentField}, keys);
    const QVariant sent = SqlValues{nativeTypes_}.boolean(true);
    QList<RowChange> changes;
    for (const QVariant& key : keys) {
        // A key with no row read is a QSO that is gone, and it gets no change.
        if (!now.hasRow(key))
            continue;
        // DescribeQso fills the four empty texts, and fields receives the single LOTWSent change.
        RowChange change{ChangeKind::MarkedSent, table, key, {}, {}, {}, {}, {}};
        DescribeQso([&](const QString& field) { return now.value(key, field); }, change);
        change.fields << FieldChange{sentField, now.value(key, sentField), sent};
        changes << change;
    }
    return changes;
}

// Each QSO marked is a change of the run, read first so that the journal holds what it was.
void LogDatabase::markAsSentJournaled(const QString& table, const QVariantList& keys) {
    for (const RowChange& change : markAsSentChanges(table, keys)) {
        // post() writes only the first field, which markAsSentChanges always makes LOTWSent. When
        // updateRow throws, writeRow records the change as not applied.
        writes_->writeRow(change, [&] {
            const FieldChange& field = change.fields.first();
            updateRow(table, change.key, {{field.field, field.newValue}});
        });
    }
}

void LogDatabase::updateRow(const QString& table, const QVariant& key,
                            const QList<std::pair<QString, QVariant>>& values) {
    // The row is found by its primary key, the table's first column, and by nothing else: a
    // QSO with the same call, band, date and mode beside it stays as it is.
    if (key.isNull())
        throw Error(QStringLiteral("The QSO cannot be changed: it has no key in the first column "
                                   "of the table %1.")
                        .arg(table));
    QStringList assignments;
    QVariantList bound;
    // Each field gets one placeholder in order, and the key is bound last for the WHERE. For
    // example, values {(LOTWSent, true)} with key 42 build UPDATE [table] SET [LOTWSent] = ? WHERE
    // [first column] = ?, bound to true and 42.
    for (const auto& [field, value] : values) {
        assignments << quotedName(field) + QStringLiteral(" = ?");
        bound << value;
    }
    bound << key;
    const QSqlQuery& update =
        runRepeated(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                        .arg(quotedName(table), assignments.join(QStringLiteral(", ")),
                             quotedName(primaryKeyOf(table))),
                    bound, table);
    // No row changed means no row has this key, and the error says so with the key and table.
    if (update.numRowsAffected() == 0)
        throw Error(QStringLiteral("The QSO %1 of the table %2 was not found for changing; it may "
                                   "have been deleted in the host logger.")
                        .arg(key.toString(), table));
}

QSqlQuery& LogDatabase::runRepeated(const QString& statement, const QVariantList& values,
                                    const QString& table) {
    // The same statement text reuses its prepared query from the cache, which is why each result
    // must be read to the end before the statement runs again.
    return statements_.run(openConnection(), statement, values, table);
}

double LogDatabase::bandValue(const QString& bandFreq) {
    // DigiBand is a number: the band's MHz text is compared by value, so "7" finds 7 and "1.8"
    // finds 1.8, on every database alike.
    const std::optional<double> band = ParseDecimal(bandFreq);
    // Any text that ParseDecimal rejects throws here, before a query is built.
    if (!band)
        throw Error(QStringLiteral("'%1' is not a band frequency in MHz.").arg(bandFreq));
    return *band;
}

namespace {

// Four placeholders, which findMatching binds in this order: call, band value, date, mode.
const QString matchCondition =
    QStringLiteral("Callsign = ? AND DigiBand = ? AND QSODate = ? AND QSOMode = ?");

} // namespace

std::unique_ptr<QsoResult> LogDatabase::findQsos(const QString& table, const QString& callsign,
                                                 const QString& bandFreq, const QDate& date,
                                                 const QString& mode) {
    // The band text becomes a number, or throws, before any query runs.
    return findMatching(table, std::nullopt, callsign, bandValue(bandFreq), date, mode);
}

std::unique_ptr<QsoResult> LogDatabase::findQsoByKey(const QString& table, const QVariant& key,
                                                     const QString& callsign, double band,
                                                     const QDate& date, const QString& mode) {
    // The database compares the fields itself, so the row is handed on only when the database
    // would have found it with findQsos at this moment.
    return findMatching(table, key, callsign, band, date, mode);
}

std::unique_ptr<QsoResult> LogDatabase::findMatching(const QString& table,
                                                     const std::optional<QVariant>& key,
                                                     const QString& callsign, double band,
                                                     const QDate& date, const QString& mode) {
    // The date is bound in the form this database's types need. The band is bound as a double, so
    // DigiBand is compared by value.
    const SqlValues values{nativeTypes_};
    QsoSelection selection{
        .table = table,
        .condition = QStringLiteral("WHERE ") + matchCondition,
        .values = {SqlValues::text(callsign), band, values.date(date), SqlValues::text(mode)},
        .order = {},
        .streamed = false,
        .columns = {}};
    // With a key, the key test comes first in the condition, so the key is prepended to keep the
    // values in placeholder order. Key 42 binds 42, call, band, date, mode. Keyed reads fetch only
    // keyedReadColumns.
    if (key) {
        selection.condition =
            QStringLiteral("WHERE %1 = ? AND ").arg(quotedName(primaryKeyOf(table))) +
            matchCondition;
        selection.values.prepend(*key);
        selection.columns = keyedReadColumns(table);
    }
    return std::make_unique<SqlQsoResult>(*this, openConnection(), values, std::move(selection));
}

std::unique_ptr<QsoResult> LogDatabase::qsoByKey(const QString& table, const QVariant& key) {
    // Only the key is tested, so the row comes back whatever its other fields hold, read with the
    // same reduced columns as findQsoByKey.
    QsoSelection selection{.table = table,
                           .condition =
                               QStringLiteral("WHERE %1 = ?").arg(quotedName(primaryKeyOf(table))),
                           .values = {key},
                           .order = {},
                           .streamed = false,
                           .columns = keyedReadColumns(table)};
    return std::make_unique<SqlQsoResult>(*this, openConnection(), SqlValues{nativeTypes_},
                                          std::move(selection));
}

void LogDatabase::scanMatchFields(const QString& table, const MatchFieldsVisitor& visit) {
    // Result positions 0 to 4 line up with the visitor's parameters. The key column comes from
    // primaryKeyOf; the other four names are fixed.
    QSqlQuery query =
        RunStatement(openConnection(),
                     QStringLiteral("SELECT %1, Callsign, DigiBand, QSODate, QSOMode FROM %2")
                         .arg(quotedName(primaryKeyOf(table)), quotedName(table)),
                     {}, table);
    while (query.next())
        visit(query.value(0), query.value(1), query.value(2), query.value(3), query.value(4));
    // A failed next() ends the loop just as the last row does, so lastError is checked afterwards
    // to tell a broken read from a finished one.
    if (query.lastError().isValid())
        throw Error(
            QStringLiteral("Reading the table %1 failed: %2").arg(table, query.lastError().text()));
}

QStringList LogDatabase::columnsOf(const QString& table) {
    // WHERE 1 = 0 returns no rows, but the result still carries the table's column names in the
    // table's order.
    const QSqlQuery query = RunStatement(
        openConnection(), QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quotedName(table)), {},
        table);
    const QSqlRecord record = query.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    return columns;
}

QString LogDatabase::quotedName(const QString& name) {
    // The message points at Aconfig's LogFileName, where logSettings reads the QSO table's name.
    if (name.isEmpty())
        throw Error(QStringLiteral("No table name is given. Check that the current log has a "
                                   "LogFileName in the host logger's Aconfig table."));
    // Only "]" could close the bracket quote early, so a name holding it is refused. Every other
    // character, "[" included, goes between the brackets as it is.
    if (name.contains(QLatin1Char(']')))
        throw Error(QStringLiteral("The name \"%1\" holds the character \"]\" and cannot be used "
                                   "safely in a query. Rename it in the host logger.")
                        .arg(name));
    return QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace qslsync
