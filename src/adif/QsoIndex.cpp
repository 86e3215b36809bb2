#include "QsoIndex.h"

#include "core/EventPump.h"
#include "hostlog/DateAtStart.h"
#include "hostlog/LogDatabase.h"

#include <algorithm>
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

QString FoldedTexts::folded(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return QStringView(text).left(end).toString().toCaseFolded();
}

qint32 FoldedTexts::add(const QString& text) {
    const QString key = folded(text);
    if (const auto known = ids_.constFind(key); known != ids_.cend())
        return *known;
    const qint32 id = qint32(ids_.size());
    ids_.insert(key, id);
    return id;
}

qint32 FoldedTexts::find(const QString& text) const {
    return ids_.value(folded(text), -1);
}

QsoIndex::QsoIndex(LogDatabase& database, const QString& table, FoldedTexts& texts) {
    // Reading a log of a hundred thousand QSOs takes longer than a window may stay frozen.
    EventPump handleEvents;
    database.scanMatchFields(table, [&](const QVariant& key, const QVariant& callsign,
                                        const QVariant& digiBand, const QVariant& qsoDate,
                                        const QVariant& qsoMode) {
        // A row without a numeric band or a readable date can never equal a searched QSO.
        bool isNumber = false;
        const double band = digiBand.toDouble(&isNumber);
        const std::optional<qint64> day = dayOf(qsoDate);
        handleEvents();
        if (!isNumber || !day)
            return;
        rows_.push_back(
            Row{band, *day, texts.add(callsign.toString()), texts.add(qsoMode.toString()), key});
    });
    rows_.shrink_to_fit();
    std::stable_sort(rows_.begin(), rows_.end(), before);
}

bool QsoIndex::before(const Row& a, const Row& b) {
    return std::tie(a.call, a.mode, a.day, a.band) < std::tie(b.call, b.mode, b.day, b.band);
}

QVariantList QsoIndex::candidates(const FoldedTexts& texts, const QString& callsign, double band,
                                  const QDate& date, const QString& mode) const {
    Row wanted{band, date.toJulianDay(), texts.find(callsign), texts.find(mode), {}};
    if (wanted.call < 0 || wanted.mode < 0 || !date.isValid())
        return {};
    const auto [first, last] = std::equal_range(rows_.begin(), rows_.end(), wanted, before);
    QVariantList keys;
    for (auto row = first; row != last; ++row)
        keys.append(row->key);
    return keys;
}

} // namespace qslsync
