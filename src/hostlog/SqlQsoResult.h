#pragma once

#include "QsoResult.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <optional>
#include <utility>

namespace qslsync {

// How values are stored: Access takes its own date and Yes/No types; the SQLite stand-in keeps
// dates as text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss") and Yes/No as 0 or -1.
struct SqlValues {
    bool nativeTypes = false;

    QVariant date(const QDate& value) const;
    QVariant dateTime(const QDateTime& value) const;
    QVariant boolean(bool value) const;
    // A text value is never NULL: an empty text compares equal to an empty text.
    static QVariant text(const QString& value);
};

// A statement prepared on a query of its own; Error with the database's message and the table's
// name when the database rejects it.
QSqlQuery PrepareStatement(const QSqlDatabase& db, const QString& statement, const QString& table,
                           bool forwardOnly = true);
// Runs a prepared statement with these values bound in order; Error as PrepareStatement.
void ExecPrepared(QSqlQuery& query, const QVariantList& values, const QString& table);
// Prepares and runs a statement with bound values on its own query; Error as PrepareStatement.
QSqlQuery RunStatement(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
                       const QString& table, bool forwardOnly = true);

// Some of a table's columns, the key first, and the list a statement names them by, made once
// for the many reads of a run.
struct SelectedColumns {
    QStringList names;
    QString list; // "[ID], [Callsign]"

    bool isEmpty() const { return names.isEmpty(); }
    void add(const QString& name);
};

// The rows of one table that a condition selects, in order.
struct QsoSelection {
    QString table;
    QString condition; // "WHERE ..." with "?" for each value, or empty
    QVariantList values;
    QString order; // "ORDER BY ...", or empty
    // Streamed rows are fetched as they are walked, so a large result takes no more memory than
    // a small one, and the count comes from a query of its own. A SQLite file stays locked for
    // other programs' writes while a streamed result is being walked, so small results are read
    // whole at once instead.
    bool streamed = false;
    // The columns read, the key first; none names every column. A field asked for that they
    // leave out is read then, and the database adds it to its reads by key (see
    // LogDatabase::keyedReadColumns). For a selection by key, never streamed.
    SelectedColumns columns;
};

class LogDatabase;

class SqlQsoResult : public QsoResult {
public:
    // A post goes through the log database's journaled writes when it has some.
    SqlQsoResult(LogDatabase& database, const QSqlDatabase& db, SqlValues values,
                 QsoSelection selection);

    int rowCount() const override;
    void first() override;
    void next() override;
    bool eof() const override;

    QString text(const QString& field) const override;
    QString textAt(int column) const override;
    QDate date(const QString& field) const override;
    QDateTime dateTime(const QString& field) const override;
    double number(const QString& field) const override;
    bool boolean(const QString& field) const override;
    QVariant key() const override;

    void edit() override;
    void setBoolean(const QString& field, bool value) override;
    void setDateTime(const QString& field, const QDateTime& value) override;
    void setText(const QString& field, const QString& value) override;
    void post() override;

private:
    void open();
    void fetch();
    QVariantList valuesOf(const QSqlQuery& query) const;
    void checkQuery(const QSqlQuery& query) const;
    int fieldIndex(const QString& field) const;
    int readLeftOutColumn(const QString& field) const;
    void showPreview(QVariantList& row) const;
    QVariant value(const QString& field) const;
    void set(const QString& field, const QVariant& value);

    LogDatabase& database_;
    QSqlDatabase db_;
    SqlValues values_;
    QsoSelection selection_;
    QSqlQuery query_; // a streamed result's
    // The result's columns, without values; the rows of a result that is not streamed; the
    // current row, the last one once the end is passed. A result of some columns gains one when
    // any call asks for a field it left out.
    mutable QSqlRecord fields_;
    mutable QList<QVariantList> buffer_;
    mutable QVariantList row_;
    mutable QHash<QString, int> fieldIndexes_;
    bool hasRow_ = false;
    bool eof_ = true;
    qint64 position_ = 0;
    mutable std::optional<int> count_;
    bool editing_ = false;
    QList<std::pair<int, QVariant>> changes_;
};

} // namespace qslsync
