#pragma once

#include <QDate>
#include <QString>

namespace qslsync {

// The host logger keeps dates as day numbers: days since 30 December 1899, printed with '.' as
// the decimal separator, the fraction being the time of day.

// Throws Error naming the text when it is not a decimal number written with '.'.
double ParseDayNumber(const QString& text);
// An invalid date outside the years 1 to 9999.
QDate DateFromDayNumber(double dayNumber);
// A whole day, so the text holds no decimal separator: 21 January 2025 gives "45678".
QString DayNumberText(const QDate& date);

} // namespace qslsync
