/*
 * Implements QsoResult over a SELECT on one table of the log database. open builds the statement
 * from the QsoSelection and either keeps the live query (streamed) or copies every row into
 * buffer_. fetch then moves one row at a time into row_, which every read uses, after a preview
 * has applied collected writes. Field names become cached indexes, and a buffered result can add a
 * left-out column on demand. edit and the setters collect changes_ for the current row; post
 * writes them by key, through journaled writes when there are any, and then copies them into row_
 * and buffer_.
 */
#include "SqlQsoResult.h"

#include "DateAtStart.h"
#include "JournaledWrites.h"
#include "LogDatabase.h"
#include "core/Error.h"

#include <QSqlError>
#include <QSqlField>

namespace qslsync {

namespace {

// These two patterns are used both to parse text values and to write date and date-time values as
// text.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A null value gives an invalid date-time. Text is tried as a full date-time first, then as a date
// alone, which gives midnight, and finally as ISO text.
QDateTime dateTimeOf(const QVariant& value) {
    if (value.isNull())
        return QDateTime();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    for (const QString& format : {dateTimeFormat, dateFormat}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    return QDateTime::fromString(text, Qt::ISODate);
}

// Writes value as width digits with leading zeros at out and returns the end.
QChar* digits(QChar* out, int value, int width) {
    // Fills from the rightmost place leftwards: value 7 with width 2 writes '7' at out[1], then 0
    // gives '0' at out[0], so the text is "07".
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = QChar(u'0' + value % 10);
    return out + width;
}

// The patterns' texts, written without reading a pattern: a run formats a date for every QSO it
// reads again or confirms.
QString dateText(const QDate& value) {
    int year = 0, month = 0, day = 0;
    value.getDate(&year, &month, &day);
    // Years below 1 or above 9999 do not fit four digits and go through Qt's formatting; an
    // invalid date reports year 0 and goes the same way.
    if (year < 1 || year > 9999)
        return value.toString(dateFormat);
    // Ten characters: four for the year, two for the month, two for the day and two dashes.
    QString text(10, Qt::Uninitialized);
    QChar* out = digits(text.data(), year, 4);
    *out++ = QLatin1Char('-');
    out = digits(out, month, 2);
    *out++ = QLatin1Char('-');
    digits(out, day, 2);
    return text;
}

QString dateTimeText(const QDateTime& value) {
    const QDate date = value.date();
    if (date.year() < 1 || date.year() > 9999)
        return value.toString(dateTimeFormat);
    const QTime time = value.time();
    // The template is 19 characters long; hour, minute and second are written at 11, 14 and 17,
    // and out + 1 steps over each colon. Milliseconds are dropped.
    QString text = dateText(date) + QStringLiteral(" 00:00:00");
    QChar* out = digits(text.data() + 11, time.hour(), 2);
    out = digits(out + 1, time.minute(), 2);
    digits(out + 1, time.second(), 2);
    return text;
}

// Native date and date-time values are turned into text in the same patterns that SqlValues
// writes.
QString textOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(dateFormat);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(dateTimeFormat);
    return value.toString();
}

// The error names the table and carries the driver's message.
Error rejected(const QSqlQuery& query, const QString& table) {
    return Error(QStringLiteral("The log database rejected a query on the table %1: %2")
                     .arg(table, query.lastError().text()));
}

} // namespace

QVariant SqlValues::date(const QDate& value) const {
    // With native types the driver receives a QDate; otherwise the ten-character text.
    return nativeTypes ? QVariant(value) : QVariant(dateText(value));
}

QVariant SqlValues::dateTime(const QDateTime& value) const {
    if (nativeTypes)
        return value;
    // An invalid value is formatted by Qt directly and not by the digit writer.
    if (!value.isValid())
        return value.toString(dateTimeFormat);
    return dateTimeText(value);
}

QVariant SqlValues::text(const QString& value) {
    // A null string becomes an empty string, so the column gets an empty text and not SQL NULL.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant SqlValues::boolean(bool value) const {
    // Access's Yes is -1; the stand-in stores it the same way.
    return nativeTypes ? QVariant(value) : QVariant(value ? -1 : 0);
}

QSqlQuery PrepareStatement(const QSqlDatabase& db, const QString& statement, const QString& table,
                           bool forwardOnly) {
    QSqlQuery query(db);
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(statement))
        throw rejected(query, table);
    return query;
}

void ExecPrepared(QSqlQuery& query, const QVariantList& values, const QString& table) {
    // Values are bound by position, so their order must follow the statement's placeholders.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (!query.exec())
        throw rejected(query, table);
}

QSqlQuery RunStatement(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
                       const QString& table, bool forwardOnly) {
    QSqlQuery query = PrepareStatement(db, statement, table, forwardOnly);
    ExecPrepared(query, values, table);
    return query;
}

// Builds the quoted, comma-separated column list and keeps the plain names in the same order.
void SelectedColumns::add(const QString& name) {
    if (!list.isEmpty())
        list += QStringLiteral(", ");
    list += LogDatabase::quotedName(name);
    names << name;
}

SqlQsoResult::SqlQsoResult(LogDatabase& database, const QSqlDatabase& db, SqlValues values,
                           QsoSelection selection)
    : database_(database), db_(db), values_(values), selection_(std::move(selection)) {
    // The query runs at once, so a new result already stands on its first row, or at eof when
    // there is none.
    open();
}

void SqlQsoResult::open() {
    const QString statement =
        QStringLiteral("SELECT %1 FROM %2 %3 %4")
            .arg(selection_.columns.isEmpty() ? QStringLiteral("*") : selection_.columns.list,
                 LogDatabase::quotedName(selection_.table), selection_.condition, selection_.order);
    fieldIndexes_.clear();
    buffer_.clear();
    // A streamed result keeps the live query and leaves its count to rowCount; a buffered one
    // reads every row now, checks for a read error, finishes the repeated query and sets count_
    // from the buffer.
    if (selection_.streamed) {
        query_ = RunStatement(db_, statement, selection_.values, selection_.table);
        fields_ = query_.record();
    } else {
        QSqlQuery& query = database_.runRepeated(statement, selection_.values, selection_.table);
        fields_ = query.record();
        while (query.next())
            buffer_.append(valuesOf(query));
        checkQuery(query);
        query.finish();
        count_ = int(buffer_.size());
    }
    hasRow_ = false;
    position_ = -1;
    editing_ = false;
    changes_.clear();
    fetch();
}

QVariantList SqlQsoResult::valuesOf(const QSqlQuery& query) const {
    QVariantList values;
    values.reserve(fields_.count());
    for (int i = 0; i < fields_.count(); ++i)
        values.append(query.value(i));
    return values;
}

void SqlQsoResult::checkQuery(const QSqlQuery& query) const {
    if (query.lastError().isValid())
        throw Error(QStringLiteral("Reading the table %1 failed: %2")
                        .arg(selection_.table, query.lastError().text()));
}

// At the end eof_ is set, but row_ and hasRow_ keep the last row read; for a streamed query a
// false next() may be a read error, so it is checked.
void SqlQsoResult::fetch() {
    const bool fetched = selection_.streamed ? query_.next() : position_ + 1 < buffer_.size();
    if (!fetched) {
        eof_ = true;
        if (selection_.streamed)
            checkQuery(query_);
        return;
    }
    ++position_;
    row_ = selection_.streamed ? valuesOf(query_) : buffer_.at(position_);
    showPreview(row_);
    hasRow_ = true;
    eof_ = false;
}

int SqlQsoResult::rowCount() const {
    // Counted once on first use with the same table, condition and values but without the order; a
    // buffered result already has its count from open.
    if (!count_) {
        QSqlQuery count =
            RunStatement(db_,
                         QStringLiteral("SELECT COUNT(*) FROM %1 %2")
                             .arg(LogDatabase::quotedName(selection_.table), selection_.condition),
                         selection_.values, selection_.table);
        count_ = count.next() ? count.value(0).toInt() : 0;
    }
    return *count_;
}

void SqlQsoResult::first() {
    // Standing on the first row already does nothing. A streamed result that never had a row is
    // empty and stays at eof; otherwise it runs its query again.
    if (position_ == 0 && !eof_)
        return;
    if (selection_.streamed) {
        // Going back over streamed rows runs the query again.
        if (hasRow_)
            open();
        return;
    }
    position_ = -1;
    fetch();
}

void SqlQsoResult::next() {
    if (!eof_)
        fetch();
}

bool SqlQsoResult::eof() const {
    return eof_;
}

// A preview shows a row as the run would have left it.
void SqlQsoResult::showPreview(QVariantList& row) const {
    if (JournaledWrites* writes = database_.journaledWrites(); writes && writes->isPreview())
        writes->showCollected(selection_.table, fields_, row);
}

// The cache is keyed by the name exactly as asked; QSqlRecord::indexOf itself ignores letter case.
int SqlQsoResult::fieldIndex(const QString& field) const {
    // The callers ask for the same few names on every row.
    if (const auto known = fieldIndexes_.constFind(field); known != fieldIndexes_.cend())
        return *known;
    int index = fields_.indexOf(field);
    // Only a buffered result with an explicit column list can fetch a missing field later;
    // otherwise an unknown field throws.
    if (index < 0 && !selection_.columns.isEmpty() && !selection_.streamed)
        index = readLeftOutColumn(field);
    if (index < 0)
        throw Error(QStringLiteral("The table %1 has no field %2.").arg(selection_.table, field));
    fieldIndexes_.insert(field, index);
    return index;
}

// Reads a field the result's columns left out for each of its rows by their keys, as the last
// column; -1 when the table has no such field.
int SqlQsoResult::readLeftOutColumn(const QString& field) const {
    // An empty name from addKeyedReadColumn means the table has no such field.
    const QString column = database_.addKeyedReadColumn(selection_.table, field);
    if (column.isEmpty())
        return -1;
    const QString statement =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(LogDatabase::quotedName(column), LogDatabase::quotedName(selection_.table),
                 LogDatabase::quotedName(fields_.fieldName(0)));
    // One keyed query per buffered row, by the value of its first column; a row whose key matches
    // nothing gets a null value.
    for (QVariantList& row : buffer_) {
        QSqlQuery& query = database_.runRepeated(statement, {row.at(0)}, selection_.table);
        row.append(query.next() ? query.value(0) : QVariant());
        checkQuery(query);
        query.finish();
    }
    fields_.append(QSqlField(column));
    // The current row is a copy of its buffered row, so it takes the new value too and is shown
    // through the preview again.
    if (hasRow_) {
        row_.append(buffer_.at(position_).last());
        showPreview(row_);
    }
    return fields_.count() - 1;
}

QVariant SqlQsoResult::value(const QString& field) const {
    const int index = fieldIndex(field);
    return hasRow_ ? row_.at(index) : QVariant();
}

QString SqlQsoResult::text(const QString& field) const {
    return textOf(value(field));
}

QString SqlQsoResult::textAt(int column) const {
    // The message counts columns from 1, so column 0 is reported as column 1.
    if (column < 0 || column >= fields_.count())
        throw Error(
            QStringLiteral("The table %1 has no column %2.").arg(selection_.table).arg(column + 1));
    return textOf(hasRow_ ? row_.at(column) : QVariant());
}

QDate SqlQsoResult::date(const QString& field) const {
    // A date is read as a date: taken through a local date-time, it would cost a time-zone
    // look-up per row, and a day whose midnight the local zone skips would lose its date.
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        // Only a text of exactly ten characters is taken from DateAtStart; longer text, such as
        // one with a time, goes through dateTimeOf and keeps its date.
        if (const QDate date = DateAtStart(text); date.isValid() && text.size() == 10)
            return date;
    }
    return dateTimeOf(v).date();
}

QDateTime SqlQsoResult::dateTime(const QString& field) const {
    return dateTimeOf(value(field));
}

double SqlQsoResult::number(const QString& field) const {
    return value(field).toDouble();
}

bool SqlQsoResult::boolean(const QString& field) const {
    // Yes/No columns hold 0 or -1; any other number counts as Yes too.
    const QVariant v = value(field);
    // A Bool is used as it is; text that is no number converts to 0 and reads as No.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toDouble() != 0;
}

QVariant SqlQsoResult::key() const {
    return hasRow_ ? row_.value(0) : QVariant();
}

void SqlQsoResult::edit() {
    // Needs a current row: after eof there is none to change, even though row_ still holds the
    // last one.
    if (!hasRow_ || eof_)
        throw Error(
            QStringLiteral("There is no QSO of the table %1 to change.").arg(selection_.table));
    editing_ = true;
}

void SqlQsoResult::set(const QString& field, const QVariant& value) {
    // The field is looked up before the editing check, so an unknown field throws about the field
    // even outside an edit.
    const int index = fieldIndex(field);
    if (!editing_)
        throw Error(QStringLiteral("The QSO of the table %1 is not being changed; %2 stays as it "
                                   "is.")
                        .arg(selection_.table, field));
    // A field set again in the same edit takes the later value: a statement that assigns one
    // field twice is refused by Access.
    for (auto& change : changes_) {
        // Setting a field "x" and then "y" in one edit leaves one change holding "y".
        if (change.first == index) {
            change.second = value;
            return;
        }
    }
    changes_.append({index, value});
}

void SqlQsoResult::setBoolean(const QString& field, bool value) {
    set(field, values_.boolean(value));
}

void SqlQsoResult::setDateTime(const QString& field, const QDateTime& value) {
    set(field, values_.dateTime(value));
}

void SqlQsoResult::setText(const QString& field, const QString& value) {
    set(field, SqlValues::text(value));
}

void SqlQsoResult::post() {
    if (!editing_)
        return;
    editing_ = false;
    // The changes are taken out before the write, so a write that throws leaves no pending changes
    // and no open edit.
    const auto changes = std::exchange(changes_, {});
    if (changes.isEmpty())
        return;
    QList<std::pair<QString, QVariant>> values;
    for (const auto& [index, value] : changes)
        values << std::pair{fields_.fieldName(index), value};
    const QVariant key = row_.value(0);
    const auto write = [&] { database_.updateRow(selection_.table, key, values); };
    if (JournaledWrites* writes = database_.journaledWrites()) {
        // The journaled change describes the QSO from the current row and records, for each field,
        // the value the row holds now and the new one; writeRow is given the write to run.
        RowChange change{ChangeKind::RowField, selection_.table, key, {}, {}, {}, {}, {}};
        DescribeQso(
            [this](const QString& field) {
                const int index = fields_.indexOf(field);
                return index < 0 ? QVariant() : row_.at(index);
            },
            change);
        for (const auto& [index, value] : changes)
            change.fields << FieldChange{fields_.fieldName(index), row_.at(index), value};
        writes->writeRow(change, write);
    } else {
        write();
    }
    // Afterwards the current row and its buffered copy hold the written values, so later reads,
    // and first() on a buffered result, see them.
    for (const auto& [index, value] : changes) {
        row_[index] = value;
        if (!selection_.streamed)
            buffer_[position_][index] = value;
    }
}

} // namespace qslsync
