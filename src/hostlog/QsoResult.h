#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qslsync {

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
    // Compatibility: the found test. A result counts as found when the current row's second
    // column (Callsign in every QSO table), read as text, is not empty, not by its row count.
    bool found() const { return !textAt(1).isEmpty(); }

    virtual void edit() = 0;
    virtual void setBoolean(const QString& field, bool value) = 0;
    virtual void setDateTime(const QString& field, const QDateTime& value) = 0;
    virtual void setText(const QString& field, const QString& value) = 0;
    virtual void post() = 0;
};

} // namespace qslsync
