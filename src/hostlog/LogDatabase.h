#pragma once

#include "HostConfig.h"
#include "QsoResult.h"
#include "SqlQsoResult.h"
#include "StatementCache.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace qslsync {

class JournaledWrites;
struct RowChange;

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
    void openHostDatabase(const QString& installPath);
    // Opens the database file itself (or, for tests, an ODBC connection string).
    void openFile(const QString& path);
    void openOdbc(const QString& connectionString);
    bool isOpen() const;
    QSqlDatabase connection() const;

    // The six texts of the first Aconfig row of that log, as stored; six empty texts without one.
    LogSettings logSettings(const QString& logName);
    // LogFileName of every Aconfig row of that log set, as stored, in the database's order.
    QStringList tablesOfLogSet(const QString& logSet);
    // Every QSO of the table whose LOTWSent is false, by ascending QSODate; streamed.
    std::unique_ptr<QsoResult> unsentQsos(const QString& table);
    // Marks exactly the QSOs with these primary keys as sent.
    void markAsSent(const QString& table, const QVariantList& keys);
    // What marking these QSOs as sent changes, read now; a QSO deleted meanwhile is left out,
    // as the marking leaves it out.
    QList<RowChange> markAsSentChanges(const QString& table, const QVariantList& keys);
    // The QSOs of that call, band (MHz text, compared by value with DigiBand), date and mode.
    std::unique_ptr<QsoResult> findQsos(const QString& table, const QString& callsign,
                                        const QString& bandFreq, const QDate& date,
                                        const QString& mode);
    // The QSO with that primary key when it still matches the call, band (bandValue of its
    // text), date and mode as findQsos compares them, read now; an empty result when it no
    // longer does or is gone.
    std::unique_ptr<QsoResult> findQsoByKey(const QString& table, const QVariant& key,
                                            const QString& callsign, double band, const QDate& date,
                                            const QString& mode);
    // The QSO with that primary key as it is now, whatever its fields hold; an empty result when
    // it is gone.
    std::unique_ptr<QsoResult> qsoByKey(const QString& table, const QVariant& key);
    // Hands every QSO of the table, in the table's own order, to visit: its primary key and the
    // four fields findQsos compares, as stored. Streamed, so a large log takes no more memory
    // here than a small one.
    using MatchFieldsVisitor =
        std::function<void(const QVariant& key, const QVariant& callsign, const QVariant& digiBand,
                           const QVariant& qsoDate, const QVariant& qsoMode)>;
    void scanMatchFields(const QString& table, const MatchFieldsVisitor& visit);
    // The table's own column names, in its order.
    QStringList columnsOf(const QString& table);

    // The columns a QSO read by its key (findQsoByKey, qsoByKey) is read with: the key, the
    // table's second column (the found test reads it), the fields that describe a QSO in the
    // journal, and every field asked of such a QSO of this table since the connection opened.
    // A row action reads a few of a log's many columns, and every column read costs time on
    // each of a download's thousands of reads.
    SelectedColumns keyedReadColumns(const QString& table);
    // Adds a field to them; the column as the table names it, or an empty text when the table
    // has no such field.
    QString addKeyedReadColumn(const QString& table, const QString& field);

    // While set, every row write (a post of a result, markAsSent) goes through the journaled
    // writes of the run under way; JournaledRun sets them. Null writes straight to the log.
    void setJournaledWrites(JournaledWrites* writes) { writes_ = writes; }
    JournaledWrites* journaledWrites() const { return writes_; }
    // Sets fields of the QSO with that primary key to these values as they stand; Error when the
    // QSO is gone. Not journaled by itself: JournaledWrites calls it.
    void updateRow(const QString& table, const QVariant& key,
                   const QList<std::pair<QString, QVariant>>& values);
    // Runs a statement that a run repeats with other values (see StatementCache): its result is
    // to be read to the end before it runs again.
    QSqlQuery& runRepeated(const QString& statement, const QVariantList& values,
                           const QString& table);

    // A band frequency text in MHz as the number DigiBand is compared with, or Error.
    static double bandValue(const QString& bandFreq);

    // "[name]", or Error when the name cannot be quoted safely.
    static QString quotedName(const QString& name);

private:
    QSqlDatabase openConnection() const;
    void addConnection(const QString& driver, const QString& databaseName);
    const QStringList& tableColumns(const QString& table);
    QString primaryKeyOf(const QString& table);
    void markAsSentJournaled(const QString& table, const QVariantList& keys);
    // The QSOs of that call, band, date and mode; with a key, only the one with that key.
    std::unique_ptr<QsoResult> findMatching(const QString& table,
                                            const std::optional<QVariant>& key,
                                            const QString& callsign, double band, const QDate& date,
                                            const QString& mode);

    QString connectionName_;
    // The columns of each table asked about and of its reads by key, kept while the connection
    // stays open.
    QHash<QString, QStringList> tableColumns_;
    QHash<QString, SelectedColumns> keyedReadColumns_;
    // Access's own date and Yes/No types, or the text and numbers of the SQLite stand-in.
    bool nativeTypes_ = false;
    JournaledWrites* writes_ = nullptr;
    StatementCache statements_;
};

} // namespace qslsync
