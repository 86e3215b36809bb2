#pragma once

#include <QDate>
#include <QStringView>

namespace qslsync {

// The date named by the first ten characters of a text when they read "yyyy-MM-dd", as the
// stand-in stores QSODate; an invalid date otherwise.
QDate DateAtStart(QStringView text);

} // namespace qslsync
