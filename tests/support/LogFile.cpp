/*
 * Gives a test its own SQLite connection to a log database, registered under a fresh UUID name so
 * it never collides with the program's connection or another LogFile's. Every query goes through
 * run, which prepares, binds values in order and executes, ending the test program on any failure.
 * The reading helpers (column, firstRow, scalar, field, dump, unsentKeys) all build on run.
 */
#include "LogFile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace qslsync {

LogFile::LogFile(const QString& path) : name_(QUuid::createUuid().toString()) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(path));
}

// The connection is closed before its name is removed from Qt's registry.
LogFile::~LogFile() {
    QSqlDatabase::database(name_).close();
    QSqlDatabase::removeDatabase(name_);
}

// Values bind positionally in list order. Table and column names elsewhere are spliced into the
// text in brackets, because they cannot be bound.
QSqlQuery LogFile::run(const QString& statement, const QVariantList& values) const {
    QSqlQuery query(QSqlDatabase::database(name_));
    bool ok = query.prepare(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    ok = ok && query.exec();
    if (!ok)
        qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    return query;
}

// Booleans are stored as -1 for true and 0 for false. An empty state or LoTW receive date is bound
// as an invalid QVariant, which writes SQL NULL.
qint64 LogFile::insert(const QString& table, const Qso& qso) {
    return run(QStringLiteral("INSERT INTO [%1] (Callsign, QSODate, QSOTime, DigiBand, QSOMode, "
                              "LOTWSent, LoTWRec, QSLReceQSLcc, State, LoTWRecDate) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(table),
               {qso.call, qso.date, qso.time, qso.digiBand, qso.mode, qso.sent ? -1 : 0,
                qso.lotwRec ? -1 : 0, qso.eqslRec ? -1 : 0,
                qso.state.isEmpty() ? QVariant() : qso.state,
                qso.lotwRecDate.isEmpty() ? QVariant() : qso.lotwRecDate})
        .lastInsertId()
        .toLongLong();
}

void LogFile::exec(const QString& statement) {
    run(statement);
}

QVariantList LogFile::column(const QString& statement, const QVariantList& values) const {
    QSqlQuery query = run(statement, values);
    QVariantList result;
    // Returns an empty list when the statement yields no rows.
    while (query.next())
        result << query.value(0);
    return result;
}

QVariantList LogFile::firstRow(const QString& statement, const QVariantList& values) const {
    QSqlQuery query = run(statement, values);
    QVariantList result;
    // With no rows the result is an empty list, not a list of nulls.
    if (query.next()) {
        for (int i = 0; i < query.record().count(); ++i)
            result << query.value(i);
    }
    return result;
}

QVariant LogFile::scalar(const QString& statement, const QVariantList& values) const {
    // An invalid QVariant when there is no row, since value(0) of an empty list is
    // default-constructed.
    return column(statement, values).value(0);
}

QVariant LogFile::field(const QString& table, qint64 id, const QString& name) const {
    QSqlQuery query =
        run(QStringLiteral("SELECT [%1] FROM [%2] WHERE ID = ?").arg(name, table), {id});
    if (!query.next())
        qFatal("no row %lld in %s", id, qPrintable(table));
    return query.value(0);
}

// Ordered by ID, so two dumps of unchanged tables compare equal as text; each row is
// "table|v1|v2|..." and a null prints as empty.
QString LogFile::dump(const QStringList& tables) const {
    QString text;
    for (const QString& table : tables) {
        QSqlQuery query = run(QStringLiteral("SELECT * FROM [%1] ORDER BY ID").arg(table));
        while (query.next()) {
            const QSqlRecord record = query.record();
            text += table;
            for (int i = 0; i < record.count(); ++i)
                text += QLatin1Char('|') + record.value(i).toString();
            text += QLatin1Char('\n');
        }
    }
    return text;
}

QVariantList LogFile::unsentKeys(const QString& table) const {
    // Only rows with LOTWSent exactly 0 are listed; -1 marks a sent row, and a NULL does not match
    // the comparison.
    QSqlQuery query =
        run(QStringLiteral("SELECT ID FROM [%1] WHERE LOTWSent = 0 ORDER BY ID").arg(table));
    QVariantList keys;
    while (query.next())
        keys.append(query.value(0).toLongLong());
    return keys;
}

} // namespace qslsync
