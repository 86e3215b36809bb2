/*
 * Builds an index of one log's QSOs by reading the table once. Each row gives its call, date,
 * time, band and mode. Rows already confirmed, or with no valid date, no call or no band, are
 * skipped. The rest become small Qso records, whose texts live in shared storage: one long string
 * of calls, and lists of the distinct modes and band names, referred to by number. BandReader
 * turns DigiBand or the logged frequency into a band name. The records are then sorted by call
 * core, day and minute, the order that near() searches.
 */
#include "CandidateIndex.h"

#include "AdifBandEdges.h"
#include "Bands.h"
#include "CallCore.h"

#include "core/Decimal.h"
#include "core/Error.h"
#include "core/EventPump.h"
#include "hostlog/FieldScan.h"
#include "hostlog/StoredValues.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qslsync {

namespace {

// Marks a missing figure: an empty DigiBand is kept as this, and so is the frequency of a band
// found through DigiBand.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

struct QsoBand {
    QString name;
    BandSource source = BandSource::DigiBand;
    float frequency = notANumber;
};

// The band of a QSO from DigiBand, else from its frequency. A log holds few DigiBand figures,
// so each is looked up once.
class BandReader {
public:
    explicit BandReader(const FrequencyFlags& flags) : flags_(flags) {}

    // DigiBand is tried first, but a figure that gives no band falls through to the logged
    // frequency.
    std::optional<QsoBand> operator()(std::optional<double> digiBand, const QVariant& qsoBand) {
        if (digiBand) {
            if (std::optional<QsoBand> band = ofDigiBand(*digiBand))
                return band;
        }
        return ofFrequency(qsoBand);
    }

private:
    std::optional<QsoBand> ofDigiBand(double digiBand) {
        if (const auto known = byDigiBand_.constFind(digiBand); known != byDigiBand_.cend())
            return *known;
        std::optional<QsoBand> band;
        // The C locale keeps the decimal point independent of the user's settings, and 'g' drops
        // trailing zeros, so 14.0 is written "14".
        if (const auto name = FreqToBand(QLocale::c().toString(digiBand, 'g', 15)))
            band = QsoBand{*name, BandSource::DigiBand};
        else if (const auto holding = AdifBandHolding(digiBand))
            band = QsoBand{*holding, BandSource::DigiBandEdges};
        // Misses are cached as well, so a figure that fits no band is looked up only once per log.
        byDigiBand_.insert(digiBand, band);
        return band;
    }

    std::optional<QsoBand> ofFrequency(const QVariant& qsoBand) const {
        const QString text = qsoBand.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        std::optional<double> mhz;
        try {
            mhz = ParseDecimal(NormaliseFrequency(text, flags_));
        } catch (const Error&) {
            // A frequency that is no number gives no band; the QSO is simply not offered.
        }
        if (!mhz)
            return std::nullopt;
        const auto name = AdifBandHolding(*mhz);
        if (!name)
            return std::nullopt;
        // Only a band read from the frequency keeps that frequency, narrowed to float.
        return QsoBand{*name, BandSource::Frequency, float(*mhz)};
    }

    FrequencyFlags flags_;
    QHash<double, std::optional<QsoBand>> byDigiBand_;
};

// Null, non-numeric, infinite and NaN values all give none, so a DigiBand of "abc" counts as
// empty.
std::optional<double> numberOf(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Gives each distinct text a number, for texts of which a log holds few (modes, bands).
template <typename Number>
std::optional<Number> numberOfText(QList<QString>& texts, QHash<QString, Number>& numbers,
                                   const QString& text) {
    if (const auto known = numbers.constFind(text); known != numbers.cend())
        return *known;
    // Number's range caps the count of distinct texts: for quint8, numbers 0 to 255 are handed out
    // and a 257th text gets none, so its row is skipped.
    if (texts.size() > std::numeric_limits<Number>::max())
        return std::nullopt;
    // The number is the text's position in texts, so texts.at(number) gives the text back, as
    // modeOf() and bandOf() do.
    const Number number = Number(texts.size());
    texts.append(text);
    numbers.insert(text, number);
    return number;
}

} // namespace

CandidateIndex::CandidateIndex(LogDatabase& database, const QString& table,
                               const QString& confirmedFlag, const FrequencyFlags& frequencyFlags) {
    // Reading a log of a hundred thousand QSOs takes longer than a window may stay frozen.
    EventPump handleEvents;
    BandReader bandOf(frequencyFlags);
    // The text-to-number tables are needed only while reading; just the lists outlive the
    // constructor.
    QHash<QString, quint16> modeNumbers;
    QHash<QString, quint8> bandNumbers;
    const QStringList fields{QStringLiteral("Callsign"),
                             QStringLiteral("QSODate"),
                             QStringLiteral("QSOTime"),
                             QStringLiteral("DigiBand"),
                             QStringLiteral("QSOBand"),
                             QStringLiteral("QSOMode"),
                             confirmedFlag};
    // The row holds the fields in the order listed above: 0 call, 1 date, 2 time, 3 DigiBand, 4
    // QSOBand, 5 mode, 6 confirmed flag.
    ScanFields(database, table, fields, [&](const QVariant& key, std::span<const QVariant> row) {
        handleEvents();
        if (StoredYesNo(row[6]))
            return;
        const QDate date = StoredDate(row[1]);
        const QString call = row[0].toString().trimmed().toUpper();
        const std::optional<double> digiBand = numberOf(row[3]);
        // The band is read before the checks below, so the DigiBand cache also fills from rows
        // that are then skipped.
        const std::optional<QsoBand> band = bandOf(digiBand, row[4]);
        // No call is tens of thousands of letters long; such a text is not kept.
        if (!date.isValid() || call.isEmpty() ||
            call.size() > std::numeric_limits<quint16>::max() ||
            qint64(calls_.size()) + call.size() > std::numeric_limits<quint32>::max() || !band)
            return;
        const std::optional<quint16> mode =
            numberOfText(modes_, modeNumbers, row[5].toString().trimmed());
        const std::optional<quint8> bandNumber = numberOfText(bandNames_, bandNumbers, band->name);
        if (!mode || !bandNumber)
            return;
        // The core is kept as an offset and length within the call, so coreOf() can slice it from
        // calls_ without a copy of its own.
        const CallCore core = CoreOfCall(call);
        Qso qso;
        qso.key = key;
        qso.callAt = quint32(calls_.size());
        qso.callSize = quint16(call.size());
        qso.coreStart = quint16(core.start);
        qso.coreSize = quint16(core.size);
        // A missing or unreadable time is stored as -1.
        qso.minute = qint16(StoredMinuteOfDay(row[2]).value_or(-1));
        qso.day = qint32(date.toJulianDay());
        qso.band = *bandNumber;
        qso.bandSource = band->source;
        qso.mode = *mode;
        // DigiBand is kept as read even when the band came from the frequency.
        qso.digiBand = digiBand ? float(*digiBand) : notANumber;
        qso.frequency = band->frequency;
        calls_.append(call);
        qsos_.push_back(std::move(qso));
    });
    qsos_.shrink_to_fit();
    calls_.squeeze();
    // A stable sort keeps QSOs with equal core, day and minute in the table's order, as near()
    // promises.
    std::stable_sort(qsos_.begin(), qsos_.end(),
                     [this](const Qso& a, const Qso& b) { return before(a, b); });
}

// Sorts by core text, then Julian day, then minute. A QSO without a time (-1) comes before the
// timed QSOs of its day.
bool CandidateIndex::before(const Qso& a, const Qso& b) const {
    if (const int order = coreOf(a).compare(coreOf(b)); order != 0)
        return order < 0;
    if (a.day != b.day)
        return a.day < b.day;
    return a.minute < b.minute;
}

// The comparators follow before() on core and day only, so whole days are taken. For core "K1ABC"
// and days 100 to 101, lower_bound stops at the first K1ABC QSO on day 100 or later, and
// upper_bound at the first one past day 101. When lastDay < firstDay, the span is empty.
std::span<const CandidateIndex::Qso> CandidateIndex::near(QStringView core, qint64 firstDay,
                                                          qint64 lastDay) const {
    const auto first =
        std::lower_bound(qsos_.begin(), qsos_.end(), firstDay, [&](const Qso& qso, qint64 day) {
            const int order = coreOf(qso).compare(core);
            return order < 0 || (order == 0 && qso.day < day);
        });
    const auto last =
        std::upper_bound(first, qsos_.end(), lastDay, [&](qint64 day, const Qso& qso) {
            const int order = core.compare(coreOf(qso));
            return order < 0 || (order == 0 && day < qso.day);
        });
    return {first, last};
}

// Both views point into calls_ and last only as long as the index does.
QStringView CandidateIndex::callOf(const Qso& qso) const {
    return QStringView(calls_).mid(qso.callAt, qso.callSize);
}

QStringView CandidateIndex::coreOf(const Qso& qso) const {
    return QStringView(calls_).mid(qso.callAt + qso.coreStart, qso.coreSize);
}

} // namespace qslsync
