/*
 * Converts log and registry values to and from the journal's two columns (a value SQLite holds as
 * is, plus a type name), formats journal times, and compares values of one field however they were
 * read. Encoding writes a Yes/No as 0 or 1 with "bool" and writes dates and times as fixed-format
 * text with their type name. Decoding uses that name to parse them back and returns untyped values
 * as stored. AppendJournalValue and ReadJournalValue bind and read the pair as neighbouring
 * columns of a statement.
 */
#include "JournalValues.h"

#include "core/Error.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>
#include <limits>

namespace qslsync {

namespace {

const QString boolType = QStringLiteral("bool");
const QString dateType = QStringLiteral("date");
const QString timeType = QStringLiteral("time");
const QString dateTimeType = QStringLiteral("datetime");
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
const QString timeFormat = QStringLiteral("HH:mm:ss.zzz");

// Char, SChar and UChar count as integers, so they are stored and compared as numbers.
bool isIntegral(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool isNumber(const QVariant& value) {
    return isIntegral(value) || isReal(value);
}

bool isBool(const QVariant& value) {
    return value.typeId() == QMetaType::Bool;
}

// Access's Yes is -1 and the stand-in keeps it so; any number but 0 counts as Yes.
bool truthOf(const QVariant& value) {
    return isBool(value) ? value.toBool() : value.toDouble() != 0;
}

// Two integers are compared as 64-bit values, so numbers above 2^53 that would round to one double
// stay apart; any real in the pair makes it a double comparison.
bool sameNumber(const QVariant& a, const QVariant& b) {
    if (isIntegral(a) && isIntegral(b))
        return a.toLongLong() == b.toLongLong();
    return a.toDouble() == b.toDouble();
}

// A number SQLite turned into text, or a text it turned into a number (a column's affinity).
bool sameNumberAndText(const QVariant& number, const QVariant& text) {
    // A number and the text "5.0" match 5, while text that does not parse never matches.
    bool ok = false;
    const double parsed = text.toString().toDouble(&ok);
    return ok && parsed == number.toDouble();
}

} // namespace

bool IsNullValue(const QVariant& value) {
    // A variant can be non-null while holding a null text or date, so the held value is checked by
    // type as well; an empty but non-null text is not null.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDate:
        return value.toDate().isNull();
    case QMetaType::QTime:
        return value.toTime().isNull();
    case QMetaType::QDateTime:
        return value.toDateTime().isNull();
    default:
        return false;
    }
}

JournalValue EncodeJournalValue(const QVariant& value) {
    // Null comes first, so a null date is stored as NULL and not as an empty text with a date
    // type.
    if (IsNullValue(value))
        return {};
    if (isBool(value))
        return {value.toBool() ? 1 : 0, boolType};
    if (isIntegral(value)) {
        // Only ULongLong can exceed qint64, and toLongLong would not keep such a value, so it is
        // refused here.
        if (value.typeId() == QMetaType::ULongLong &&
            value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw Error(QStringLiteral("The journal cannot keep the number %1: it is too large.")
                            .arg(value.toULongLong()));
        // Integers are stored untyped, since SQLite keeps a 64-bit integer exactly.
        return {value.toLongLong(), {}};
    }
    if (isReal(value))
        return {value.toDouble(), {}};
    switch (value.typeId()) {
    case QMetaType::QString:
        return {value.toString(), {}};
    case QMetaType::QByteArray:
        return {value.toByteArray(), {}};
    case QMetaType::QDate:
        // Fixed formats, so Decode reads back exactly what was written; times keep their
        // milliseconds.
        return {value.toDate().toString(dateFormat), dateType};
    case QMetaType::QTime:
        return {value.toTime().toString(timeFormat), timeType};
    case QMetaType::QDateTime:
        // Milliseconds and the zone: none for local time, "Z" for UTC, else the offset.
        return {value.toDateTime().toString(Qt::ISODateWithMs), dateTimeType};
    default:
        throw Error(QStringLiteral("The journal cannot keep a value of the type %1.")
                        .arg(QString::fromLatin1(value.metaType().name())));
    }
}

QVariant DecodeJournalValue(const QVariant& stored, const QString& type) {
    // NULL decodes to a null variant whatever type name sits beside it.
    if (stored.isNull())
        return {};
    // Any nonzero integer decodes to true, and 0 to false.
    if (type == boolType)
        return stored.toLongLong() != 0;
    if (type == dateType)
        return QDate::fromString(stored.toString(), dateFormat);
    if (type == timeType)
        return QTime::fromString(stored.toString(), timeFormat);
    if (type == dateTimeType)
        return QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    // An empty or unknown type name gives the stored value unchanged.
    return stored;
}

void AppendJournalValue(QVariantList& values, const QVariant& value) {
    const JournalValue kept = EncodeJournalValue(value);
    // Always two entries, the type being NULL when empty, so the statement's placeholders stay
    // paired.
    values << kept.stored << (kept.type.isEmpty() ? QVariant() : QVariant(kept.type));
}

QVariant ReadJournalValue(const QSqlQuery& query, int column) {
    // A NULL type column reads as an empty string, which Decode passes through unchanged.
    return DecodeJournalValue(query.value(column), query.value(column + 1).toString());
}

QString JournalTimeText(const QDateTime& time) {
    // Converted to UTC first, so texts written under different zones sort in time order.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime JournalTime(const QVariant& text) {
    return text.isNull() ? QDateTime() : QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
}

bool SameLogValue(const QVariant& a, const QVariant& b) {
    const bool aNull = IsNullValue(a);
    const bool bNull = IsNullValue(b);
    // Two nulls are equal, and a null never equals a non-null.
    if (aNull || bNull)
        return aNull == bNull;
    // A bool against a bool or a number compares truth, so true equals -1 and equals 1.
    if ((isBool(a) && (isBool(b) || isNumber(b))) || (isBool(b) && isNumber(a)))
        return truthOf(a) == truthOf(b);
    if (isNumber(a) && isNumber(b))
        return sameNumber(a, b);
    if (isNumber(a) && b.typeId() == QMetaType::QString)
        return sameNumberAndText(a, b);
    if (isNumber(b) && a.typeId() == QMetaType::QString)
        return sameNumberAndText(b, a);
    // Other pairs of one type compare exactly; pairs of different types, such as a date against
    // text, are unequal.
    if (a.typeId() == b.typeId())
        return a == b;
    return false;
}

} // namespace qslsync
