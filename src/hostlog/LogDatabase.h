#pragma once

#include "HostConfig.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace qslsync {

class QsoResult;

// The host logger's database: one connection, opened once at start-up. Every operation works on
// a result of its own, so a result a workflow is walking is never replaced by another operation.
// Values are always bound parameters; a table name is bracket-quoted and refused when it holds
// "]". Failures throw Error with the database's message.
class LogDatabase {
public:
    explicit LogDatabase(const QString& connectionName = QStringLiteral("qslsync-log"));
    ~LogDatabase();
    LogDatabase(const LogDatabase&) = delete;
    LogDatabase& operator=(const LogDatabase&) = delete;

    // Closes the connection if open and opens installPath + "db/logs.mdb": a SQLite file with
    // QSQLITE; on Windows any other file through the Access ODBC driver; elsewhere any other
    // file is an error naming it.
    void OpenLogDatabase(const QString& installPath);
    // Opens the database file itself (or, for tests, an ODBC connection string).
    void openFile(const QString& path);
    void openOdbc(const QString& connectionString);
    bool isOpen() const;
    QSqlDatabase connection() const;

    // The six texts of the first Aconfig row of that log, as stored; six empty texts without one.
    LogSettings ReadLogSettings(const QString& logName);
    // LogFileName of every Aconfig row of that log set, as stored, in the database's order.
    QStringList ListLogTablesOfSet(const QString& logSet);
    // Every QSO of the table whose LOTWSent is false, by ascending QSODate; streamed.
    std::unique_ptr<QsoResult> SelectUnsentQsos(const QString& table);
    // Marks exactly the QSOs with these primary keys as sent.
    void MarkUnsentAsSent(const QString& table, const QVariantList& keys);
    // The QSOs of that call, band (MHz text, compared by value with DigiBand), date and mode.
    std::unique_ptr<QsoResult> FindQsos(const QString& table, const QString& callsign,
                                        const QString& bandFreq, const QDate& date,
                                        const QString& mode);
    // The QSO with that primary key when it still matches the call, band, date and mode as
    // FindQsos compares them, read now; an empty result when it no longer does or is gone.
    std::unique_ptr<QsoResult> FindQsoByKey(const QString& table, const QVariant& key,
                                            const QString& callsign, const QString& bandFreq,
                                            const QDate& date, const QString& mode);
    // Hands every QSO of the table, in the table's own order, to visit: its primary key and the
    // four fields FindQsos compares, as stored. Streamed, so a large log takes no more memory
    // here than a small one.
    using MatchFieldsVisitor =
        std::function<void(const QVariant& key, const QVariant& callsign, const QVariant& digiBand,
                           const QVariant& qsoDate, const QVariant& qsoMode)>;
    void ScanMatchFields(const QString& table, const MatchFieldsVisitor& visit);
    // The table's own column names, in its order.
    QStringList columnsOf(const QString& table);

    // A band frequency text in MHz as the number DigiBand is compared with, or Error.
    static double BandValue(const QString& bandFreq);

    // "[name]", or Error when the name cannot be quoted safely.
    static QString quotedName(const QString& name);

private:
    QSqlDatabase openConnection() const;
    void addConnection(const QString& driver, const QString& databaseName);
    QString primaryKeyOf(const QString& table);

    QString connectionName_;
    // The first column of each table asked about, kept while the connection stays open.
    QHash<QString, QString> primaryKeys_;
    // Access's own date and Yes/No types, or the text and numbers of the SQLite stand-in.
    bool nativeTypes_ = false;
};

// The date named by the first ten characters of a text when they read "yyyy-MM-dd", as the
// stand-in stores QSODate; an invalid date otherwise.
QDate DateAtStart(QStringView text);

// An open result with a current row. Rows are read in order; an edit changes exactly the
// current row, identified by the table's primary key (its first column), and a post writes it
// at once.
class QsoResult {
public:
    virtual ~QsoResult() = default;

    virtual int rowCount() const = 0;
    bool isEmpty() const { return rowCount() == 0; }
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    virtual QString text(const QString& field) const = 0;
    virtual QString textAt(int column) const = 0;
    virtual QDate date(const QString& field) const = 0;
    virtual QDateTime dateTime(const QString& field) const = 0;
    virtual double number(const QString& field) const = 0;
    virtual bool boolean(const QString& field) const = 0;
    virtual QVariant key() const = 0;
    // The found test: the table's second column, read as text, is not empty.
    bool found() const { return !textAt(1).isEmpty(); }

    virtual void edit() = 0;
    virtual void setBoolean(const QString& field, bool value) = 0;
    virtual void setDateTime(const QString& field, const QDateTime& value) = 0;
    virtual void setText(const QString& field, const QString& value) = 0;
    virtual void post() = 0;
};

} // namespace qslsync
