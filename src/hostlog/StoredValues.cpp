/*
 * Turns stored field values into dates, Yes/No flags and minutes of the day, taking either the
 * database's own Qt types or text. Time text is parsed by hand with two small readers that move a
 * shared position forward.
 */
#include "StoredValues.h"

#include "DateAtStart.h"

#include <QDateTime>
#include <QTime>

namespace qslsync {

namespace {

// One or two ASCII digits at pos; none when there are none.
std::optional<int> oneOrTwoDigits(QStringView text, qsizetype& pos) {
    // Reads at most two digits, so "123" gives 12 and leaves pos at the 3. MinuteOfDay then
    // rejects that as text left over.
    const qsizetype start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < 2 && text.at(pos) >= QLatin1Char('0') &&
           text.at(pos) <= QLatin1Char('9'))
        value = value * 10 + (text.at(pos++).unicode() - u'0');
    if (pos == start)
        return std::nullopt;
    return value;
}

// The next part of a time: a colon, then one or two digits.
std::optional<int> partAfterColon(QStringView text, qsizetype& pos) {
    if (pos >= text.size() || text.at(pos) != QLatin1Char(':'))
        return std::nullopt;
    ++pos;
    return oneOrTwoDigits(text, pos);
}

} // namespace

QDate StoredDate(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return DateAtStart(value.toString());
}

bool StoredYesNo(const QVariant& value) {
    // Access's Yes reads as the number 1.
    return value.toDouble() != 0;
}

std::optional<int> StoredMinuteOfDay(const QVariant& value) {
    QTime time;
    if (value.typeId() == QMetaType::QTime)
        time = value.toTime();
    else if (value.typeId() == QMetaType::QDateTime)
        time = value.toDateTime().time();
    else
        return MinuteOfDay(value.toString());
    if (!time.isValid())
        return std::nullopt;
    return time.hour() * 60 + time.minute();
}

std::optional<int> MinuteOfDay(QStringView text) {
    text = text.trimmed();
    qsizetype pos = 0;
    const std::optional<int> hour = oneOrTwoDigits(text, pos);
    const std::optional<int> minute = hour ? partAfterColon(text, pos) : std::nullopt;
    // Seconds default to 0 so that "9:05" passes the range check. If text is left after the
    // minutes it must parse as seconds: "18:15:00" gives 18*60+15 = 1095.
    std::optional<int> second = 0;
    if (minute && pos < text.size())
        second = partAfterColon(text, pos);
    // pos must reach the end of the text, so "9:05x" or a fourth colon part fails.
    if (!hour || !minute || !second || pos != text.size() || *hour > 23 || *minute > 59 ||
        *second > 59)
        return std::nullopt;
    return *hour * 60 + *minute;
}

} // namespace qslsync
