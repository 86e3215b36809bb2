/*
 * Reads a Yes/No text: True or False in any case, otherwise a '.'-decimal number where any nonzero
 * value is true. For example, "0.0" gives false and "-1" gives true.
 */
#include "BooleanText.h"

#include "core/Decimal.h"
#include "core/Error.h"

namespace qslsync {

bool ParseBooleanText(const QString& text) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> number = ParseDecimal(text);
    if (!number)
        throw Error(QStringLiteral("'%1' is not a valid boolean value.").arg(text));
    return *number != 0;
}

} // namespace qslsync
