/*
 * Parses text as a number in the C locale, optionally refusing infinities and NaN.
 */
#include "Decimal.h"

#include <QLocale>
#include <cmath>

namespace qslsync {

std::optional<double> ParseDecimal(const QString& text, NonFinite nonFinite) {
    // Built once: the C locale with group separators rejected, so text holding a ',' group
    // separator fails instead of being read as a number.
    static const QLocale cLocale = [] {
        QLocale locale = QLocale::c();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    bool ok = false;
    const double value = cLocale.toDouble(text, &ok);
    if (!ok || (nonFinite == NonFinite::Refused && !std::isfinite(value)))
        return std::nullopt;
    return value;
}

} // namespace qslsync
