#include "QsoIndex.h"

#include "core/EventPump.h"
#include "hostlog/DateAtStart.h"
#include "hostlog/LogDatabase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace qslsync {

namespace {

// The day a stored QSODate names: a date value, or a text that begins "yyyy-MM-dd".
std::optional<qint64> dayOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toJulianDay();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toJulianDay();
    const QDate date = DateAtStart(value.toString());
    if (!date.isValid())
        return std::nullopt;
    return date.toJulianDay();
}

constexpr quint64 fnvOffsetBasis = 14695981039346656037ULL;
constexpr quint64 fnvPrime = 1099511628211ULL;

quint64 fnv1a(QStringView text) {
    quint64 hash = fnvOffsetBasis;
    for (const QChar c : text)
        hash = (hash ^ c.unicode()) * fnvPrime;
    return hash;
}

// The text without trailing blanks, case-folded, as an FNV-1a hash of its UTF-16 units.
quint64 foldedHash(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    quint64 hash = fnvOffsetBasis;
    for (qsizetype i = 0; i < end; ++i) {
        char16_t c = text.at(i).unicode();
        // Case folding leaves every ASCII character but A to Z as it is.
        if (c >= 0x80)
            return fnv1a(QStringView(text).left(end).toString().toCaseFolded());
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        hash = (hash ^ c) * fnvPrime;
    }
    return hash;
}

quint64 matchHash(const QString& callsign, const QString& mode, qint64 day, double band) {
    // -0 is the same band as 0 to the database.
    const double value = band == 0 ? 0.0 : band;
    quint64 hash = foldedHash(callsign);
    for (const quint64 part : {foldedHash(mode), quint64(day), std::bit_cast<quint64>(value)})
        hash = (hash ^ part) * fnvPrime;
    return hash;
}

} // namespace

QsoIndex::QsoIndex(LogDatabase& database, const QString& table) {
    // Reading a log of a hundred thousand QSOs takes longer than a window may stay frozen.
    EventPump handleEvents;
    database.scanMatchFields(table, [&](const QVariant& key, const QVariant& callsign,
                                        const QVariant& digiBand, const QVariant& qsoDate,
                                        const QVariant& qsoMode) {
        // A row without a band number or a readable date can never equal a searched QSO, whose
        // band is a finite number; NaN would not sort either.
        bool isNumber = false;
        const double band = digiBand.toDouble(&isNumber);
        const std::optional<qint64> day = dayOf(qsoDate);
        handleEvents();
        if (!isNumber || !std::isfinite(band) || !day)
            return;
        rows_.push_back(Row{matchHash(callsign.toString(), qsoMode.toString(), *day, band),
                            qint32(keys_.size())});
        keys_.append(key);
    });
    rows_.shrink_to_fit();
    keys_.squeeze();
    std::stable_sort(rows_.begin(), rows_.end(), before);
    const int bits = std::max(1, int(std::bit_width(rows_.size())));
    bucketShift_ = 64 - bits;
    buckets_.assign((std::size_t(1) << bits) + 1, 0);
    std::size_t row = 0;
    for (std::size_t bucket = 0; bucket < buckets_.size(); ++bucket) {
        while (row < rows_.size() && (rows_[row].hash >> bucketShift_) < bucket)
            ++row;
        buckets_[bucket] = quint32(row);
    }
}

std::pair<qsizetype, qsizetype> QsoIndex::bucketOf(quint64 hash) const {
    const std::size_t bucket = hash >> bucketShift_;
    return {buckets_[bucket], buckets_[bucket + 1]};
}

QVariantList QsoIndex::candidates(const QString& callsign, double band, const QDate& date,
                                  const QString& mode) const {
    if (!date.isValid())
        return {};
    const Row wanted{matchHash(callsign, mode, date.toJulianDay(), band), 0};
    const auto [from, to] = bucketOf(wanted.hash);
    const auto [first, last] =
        std::equal_range(rows_.begin() + from, rows_.begin() + to, wanted, before);
    QVariantList keys;
    for (auto row = first; row != last; ++row)
        keys.append(keys_.at(row->key));
    return keys;
}

} // namespace qslsync
