/*
 * Parses a leading yyyy-MM-dd by hand. It requires dashes at offsets 4 and 7 and ASCII digits in
 * the other eight places, and ignores anything after the tenth character.
 */
#include "DateAtStart.h"

#include <tuple>

namespace qslsync {

QDate DateAtStart(QStringView text) {
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return {};
    int parts[3] = {};
    for (const auto& [from, length, part] : {std::tuple{0, 4, 0}, {5, 2, 1}, {8, 2, 2}}) {
        for (int i = from; i < from + length; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return {};
            parts[part] = parts[part] * 10 + (c - u'0');
        }
    }
    // QDate rejects dates the calendar lacks, so 2025-02-30 gives an invalid date.
    return QDate(parts[0], parts[1], parts[2]);
}

} // namespace qslsync
