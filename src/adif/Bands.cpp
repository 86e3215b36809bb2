#include "Bands.h"

#include "core/Decimal.h"
#include "core/Error.h"

#include <QLocale>
#include <array>
#include <cmath>
#include <utility>

namespace qslsync {

namespace {

struct BandRow {
    const char* mhz;
    const char* name;
};

// The MHz texts are those the host logger keeps in DigiBand for each band.
constexpr std::array<BandRow, 19> bandTable{{
    {"1.8", "160M"},  {"3.5", "80M"},   {"5", "60M"},    {"7", "40M"},     {"10", "30M"},
    {"14", "20M"},    {"18", "17M"},    {"21", "15M"},   {"24", "12M"},    {"28", "10M"},
    {"40", "8M"},     {"50", "6M"},     {"70", "4M"},    {"144", "2M"},    {"432", "70CM"},
    {"1200", "23CM"}, {"2400", "13CM"}, {"5650", "6CM"}, {"10000", "3CM"},
}};

QString removeFirstFullStop(QString text) {
    const qsizetype at = text.indexOf(QLatin1Char('.'));
    if (at >= 0)
        text.remove(at, 1);
    return text;
}

struct FlagRule {
    int fullStopsRemoved;
    double divisor;
};

// Flags 1 to 5, in the order in which they are looked at.
constexpr std::array<FlagRule, 5> flagRules{{
    {2, 100000},
    {2, 100000},
    {2, 1000},
    {0, 1},
    {2, 10000},
}};

// The upper edge of ADIF's highest band (submillimetre), 7500 GHz.
constexpr double highestFrequencyMhz = 7500000;

} // namespace

std::optional<QString> FreqToBand(const QString& mhz) {
    for (const BandRow& row : bandTable) {
        if (mhz == QLatin1String(row.mhz))
            return QString::fromLatin1(row.name);
    }
    return std::nullopt;
}

std::optional<QString> BandToFreq(const QString& band) {
    for (const BandRow& row : bandTable) {
        if (band == QLatin1String(row.name))
            return QString::fromLatin1(row.mhz);
    }
    return std::nullopt;
}

QString NormaliseFrequency(const QString& qsoBand, const FrequencyFlags& flags) {
    for (std::size_t flag = 0; flag < flags.size(); ++flag) {
        if (!flags[flag])
            continue;
        const FlagRule& rule = flagRules[flag];
        QString digits = qsoBand;
        for (int i = 0; i < rule.fullStopsRemoved; ++i)
            digits = removeFirstFullStop(digits);
        // "." is the only separator a frequency may hold: "14,074" is no number, not 14074.
        const std::optional<double> value = ParseDecimal(digits, NonFinite::Accepted);
        if (!value)
            throw Error(QStringLiteral("'%1' is not a valid floating point value.").arg(digits));
        const double mhz = *value / rule.divisor;
        // "inf", "nan" and "1e300" read as numbers, but none is a frequency to write into FREQ.
        if (!std::isfinite(mhz) || mhz < 0 || mhz > highestFrequencyMhz)
            throw Error(QStringLiteral("'%1' is no radio frequency: %2 MHz lies outside every "
                                       "ADIF band.")
                            .arg(digits, QLocale::c().toString(mhz, 'g', 6)));
        return QLocale::c().toString(mhz, 'f', 5);
    }
    return qsoBand;
}

} // namespace qslsync
