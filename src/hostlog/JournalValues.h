#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

namespace qslsync {

// A value of the log (or a registry text) as the journal keeps it: the value SQLite can hold as
// it is, and a type name for what SQLite would turn into something else (a Yes/No, a date, a
// time, a date-time). Reading it back gives the same value: NULL stays NULL, an empty text stays
// an empty text, a number keeps every digit.
struct JournalValue {
    QVariant stored;
    QString type; // empty, "bool", "date", "time" or "datetime"
};

// Null as the log database takes a bound value: a null variant, and a null text, byte array,
// date, time or date-time.
bool IsNullValue(const QVariant& value);

// Throws Error naming the type for a value the journal cannot keep (a list, a map).
JournalValue EncodeJournalValue(const QVariant& value);
QVariant DecodeJournalValue(const QVariant& stored, const QString& type);
// The two columns of a value in a statement's values: the value, then its type or NULL.
void AppendJournalValue(QVariantList& values, const QVariant& value);
// The value whose two columns start at that column of the current row.
QVariant ReadJournalValue(const QSqlQuery& query, int column);

// Times in the journal: UTC in ISO 8601 with milliseconds, so that their texts sort in time order.
QString JournalTimeText(const QDateTime& time);
// An invalid time for NULL.
QDateTime JournalTime(const QVariant& text);

// Whether two values of one field are the same value, whichever way each was read: a Yes/No as
// -1 or as a bool, a number as an integer or as a real, a number as the text SQLite turned it
// into. Texts are compared exactly, case included; NULL equals only NULL.
bool SameLogValue(const QVariant& a, const QVariant& b);

} // namespace qslsync
