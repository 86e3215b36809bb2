#pragma once

#include "TrustedQslSignedFile.h"
#include "hostlog/LotwUploadRecords.h"

#include <QList>
#include <QStringList>

namespace qslsync {

class ModeGroups;

// The QSOs LoTW lists as received (processed) in the lines of its report, in report order.
// A record without a call, or whose date or time cannot be read, stands for no QSO. Throws Error
// when a tag of the report cannot be read.
QList<QsoIdentity> ReadReceivedQsos(const QStringList& lines);

// The ids of the recorded QSOs of these uploads that LoTW holds: a received QSO with the same
// call, band, date and time to the minute (letter case aside) and the same mode to LoTW, where a
// submode and its mode, and a mode and its LoTW mode group, are the same. A received QSO stands
// for every recorded QSO it fits, so a QSO uploaded twice is found in both uploads.
QList<qint64> FoundQsos(const QList<LotwUploadRecord>& uploads, const QList<QsoIdentity>& received,
                        const ModeGroups& modes);

// A recorded QSO as its identity for LoTW; the mode is the one exported, a submode where the QSO
// has one.
QsoIdentity IdentityOf(const UploadedQso& qso);

} // namespace qslsync
