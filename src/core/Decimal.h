#pragma once

#include <QString>
#include <optional>

namespace qslsync {

// A decimal number as the host logger writes it: '.' as the decimal separator, no group
// separators, whatever the user's regional settings; none for anything else.
std::optional<double> ParseDecimal(const QString& text);

} // namespace qslsync
