#include "DayNumber.h"

#include "Error.h"

#include <QLocale>
#include <cmath>

namespace qslsync {

namespace {
const QDate dayZero(1899, 12, 30);
}

double ParseDayNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        throw Error(QStringLiteral("'%1' is not a valid floating point value.").arg(text));
    return value;
}

QDate DateFromDayNumber(double dayNumber) {
    return dayZero.addDays(static_cast<qint64>(std::floor(dayNumber)));
}

QString DayNumberText(const QDate& date) {
    return QString::number(dayZero.daysTo(date));
}

} // namespace qslsync
