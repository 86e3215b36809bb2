/*
 * Turns a pipe-separated test confirmation into a ReportQso; missing fields read empty, and
 * BandToFreq turns the band into its frequency or, when it has none, keeps the name, marked
 * unknown.
 */
#include "ConfirmationFields.h"

#include "adif/Bands.h"

#include <QStringList>

namespace qslsync {

ReportQso ConfirmationFromFields(const QString& fields) {
    const QStringList f = fields.split(QLatin1Char('|'));
    ReportQso record;
    record.call = f.value(0);
    record.qsoDate = QDate::fromString(f.value(1), Qt::ISODate);
    record.timeOn = f.value(2);
    const std::optional<QString> mhz = BandToFreq(f.value(3));
    record.band = mhz.value_or(f.value(3));
    record.bandKnown = mhz.has_value();
    record.mode = f.value(4);
    return record;
}

} // namespace qslsync
