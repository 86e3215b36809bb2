#include "QsoIndex.h"

#include "core/EventPump.h"
#include "hostlog/DateAtStart.h"
#include "hostlog/LogDatabase.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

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

} // namespace

const QString& FoldedTexts::fold(const QString& text) const {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    // Case folding leaves every ASCII character but A to Z as it is.
    folded_.resize(end);
    QChar* out = folded_.data();
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x80) {
            folded_ = QStringView(text).left(end).toString().toCaseFolded();
            return folded_;
        }
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
    return folded_;
}

qint32 FoldedTexts::add(const QString& text) {
    const QString& key = fold(text);
    if (const auto known = ids_.constFind(key); known != ids_.cend())
        return *known;
    const qint32 id = qint32(ids_.size());
    // A copy: folded_ is written over by the next text.
    ids_.insert(QString(key.constData(), key.size()), id);
    return id;
}

qint32 FoldedTexts::find(const QString& text) const {
    return ids_.value(fold(text), -1);
}

QsoIndex::QsoIndex(LogDatabase& database, const QString& table, FoldedTexts& texts) {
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
        rows_.push_back(Row{band, *day, texts.add(callsign.toString()),
                            texts.add(qsoMode.toString()), qint32(keys_.size())});
        keys_.append(key);
    });
    rows_.shrink_to_fit();
    keys_.squeeze();
    std::stable_sort(rows_.begin(), rows_.end(), before);
}

bool QsoIndex::before(const Row& a, const Row& b) {
    return std::tie(a.call, a.mode, a.day, a.band) < std::tie(b.call, b.mode, b.day, b.band);
}

QVariantList QsoIndex::candidates(const FoldedTexts& texts, const QString& callsign, double band,
                                  const QDate& date, const QString& mode) const {
    Row wanted{band, date.toJulianDay(), texts.find(callsign), texts.find(mode), 0};
    if (wanted.call < 0 || wanted.mode < 0 || !date.isValid())
        return {};
    const auto [first, last] = std::equal_range(rows_.begin(), rows_.end(), wanted, before);
    QVariantList keys;
    for (auto row = first; row != last; ++row)
        keys.append(keys_.at(row->key));
    return keys;
}

} // namespace qslsync
