#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariantList>

namespace qslsync {

// A connection of a test's own to a SQLite file, as another program would hold it: to set rows
// up, to look at what was written, or to hold a lock.
class SqliteConnection {
public:
    explicit SqliteConnection(const QString& file) : name_(QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open %s: %s", qPrintable(file), qPrintable(db.lastError().text()));
    }
    ~SqliteConnection() {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    QSqlQuery run(const QString& statement, const QVariantList& values = {}) {
        QSqlQuery query(QSqlDatabase::database(name_));
        query.prepare(statement);
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        return query;
    }
    // The first value of the first row; invalid without a row.
    QVariant scalar(const QString& statement, const QVariantList& values = {}) {
        QSqlQuery query = run(statement, values);
        return query.next() ? query.value(0) : QVariant();
    }
    QVariantList column(const QString& statement, const QVariantList& values = {}) {
        QSqlQuery query = run(statement, values);
        QVariantList result;
        while (query.next())
            result << query.value(0);
        return result;
    }

private:
    QString name_;
};

} // namespace qslsync
