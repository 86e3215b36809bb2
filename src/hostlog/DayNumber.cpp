#include "DayNumber.h"

#include "core/Decimal.h"
#include "core/Error.h"

#include <cmath>

namespace qslsync {

namespace {
const QDate dayZero(1899, 12, 30);
}

double ParseDayNumber(const QString& text) {
    const std::optional<double> value = ParseDecimal(text);
    if (!value)
        throw Error(QStringLiteral("'%1' is not a valid floating point value.").arg(text));
    return *value;
}

QDate DateFromDayNumber(double dayNumber) {
    // The host logger's dates lie between the years 1 and 9999; beyond them there is no date.
    if (!(dayNumber >= -693594 && dayNumber < 2958466))
        return QDate();
    return dayZero.addDays(static_cast<qint64>(std::floor(dayNumber)));
}

QString DayNumberText(const QDate& date) {
    return QString::number(dayZero.daysTo(date));
}

} // namespace qslsync
