#pragma once

#include <QString>
#include <optional>

namespace qslsync {

// Whether "inf", "nan" and numbers beyond double's range (read as infinite) count as numbers.
enum class NonFinite { Refused, Accepted };

// A decimal number as the host logger writes it: '.' as the decimal separator, no group
// separators, whatever the user's regional settings; none for anything else.
std::optional<double> ParseDecimal(const QString& text, NonFinite nonFinite = NonFinite::Refused);

} // namespace qslsync
