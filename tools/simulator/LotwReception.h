#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace simulator {

// The QSOs LoTW takes from a signed file (TrustedQSL's .tq8: gzip of tag-form text, one
// "tCONTACT" record per QSO) as the fields of its report: CALL, BAND, MODE (as signed, which
// may be a submode), APP_LoTW_MODEGROUP, QSO_DATE ("yyyyMMdd") and TIME_ON ("hhmmss"), values
// in capitals. A file that is no gzip file holds none: LoTW queues it and drops it later.
QList<QJsonObject> ReceivedContacts(const QByteArray& signedFile);

} // namespace simulator
