/*
 * Turns the lines of a LoTW report into QSO identities and matches them against the recorded QSOs
 * of uploads. ReadLotwLine adds each line to one ReportQso, and when it returns true the record
 * becomes an identity and is cleared. FoundQsos indexes the received identities by call, date,
 * minute and band, looks up each recorded QSO not yet marked found, and then compares modes
 * through ModeGroups. IdentityOf puts a recorded QSO in the same shape, so both sides build the
 * same key.
 */
#include "ReceivedQsos.h"

#include "adif/ModeGroups.h"
#include "adif/ReportQso.h"

#include <QHash>

namespace qslsync {

namespace {

// LoTW writes QSO_DATE as yyyyMMdd; the dashed form is read too.
QDate reportDate(QString text) {
    // Removing dashes first lets both the dashed and the plain form reach one yyyyMMdd parse; any
    // other text gives an invalid date, which drops the record.
    text.remove(QLatin1Char('-'));
    return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
}

// "hhmm" of a TIME_ON of hhmmss, hhmm or hh:mm:ss; empty when it is no time of day.
QString reportMinute(QString text) {
    // A TIME_ON of 14:07:30 becomes 140730 and then 1407; text such as 2560, or a short 14, fails
    // the HHmm parse and gives empty.
    text.remove(QLatin1Char(':'));
    const QString minute = text.left(4);
    return QTime::fromString(minute, QStringLiteral("HHmm")).isValid() ? minute : QString();
}

// What a received and a recorded QSO must share beyond the mode.
QString matchKey(const QsoIdentity& qso) {
    // Call and band are upper-cased so letter case never splits a key: k1abc, 1407 and 20m become
    // K1ABC|<date>|1407|20M. The mode stays out of the key so that group-aware comparison can run
    // on the candidates.
    return QStringList{qso.call.toUpper(), qso.date.toString(Qt::ISODate), qso.minute,
                       qso.band.toUpper()}
        .join(QLatin1Char('|'));
}

bool sameMode(const QsoIdentity& recorded, const QsoIdentity& received, const ModeGroups& modes) {
    // The received submode is tried only when it is set, so an empty submode is never compared.
    return modes.sameForLotw(recorded.mode, received.mode) ||
           (!received.submode.isEmpty() && modes.sameForLotw(recorded.mode, received.submode));
}

} // namespace

QList<QsoIdentity> ReadReceivedQsos(const QStringList& lines) {
    QList<QsoIdentity> received;
    ReportQso record;
    for (const QString& line : lines) {
        // A line that does not complete a record leaves record filling, so fields carry across
        // lines until ReadLotwLine returns true.
        if (!ReadLotwLine(record, line))
            continue;
        QsoIdentity qso{record.call,
                        record.band,
                        record.mode,
                        record.submode,
                        reportDate(record.qsoDateText),
                        reportMinute(record.timeOn)};
        // A record without a call, a readable date or a minute is dropped, but it is still cleared
        // below.
        if (!qso.call.isEmpty() && qso.date.isValid() && !qso.minute.isEmpty())
            received << qso;
        record.clear();
    }
    return received;
}

QsoIdentity IdentityOf(const UploadedQso& qso) {
    return {qso.callsign,
            qso.band,
            qso.mode,
            QString(),
            QDate::fromString(qso.qsoDate, QStringLiteral("yyyyMMdd")),
            qso.qsoTime};
}

QList<qint64> FoundQsos(const QList<LotwUploadRecord>& uploads, const QList<QsoIdentity>& received,
                        const ModeGroups& modes) {
    // The map holds pointers into received, which must outlive this call; several received QSOs
    // may share one key.
    QHash<QString, QList<const QsoIdentity*>> receivedByKey;
    for (const QsoIdentity& qso : received)
        receivedByKey[matchKey(qso)] << &qso;
    QList<qint64> found;
    for (const LotwUploadRecord& upload : uploads) {
        for (const UploadedQso& qso : upload.qsos) {
            // QSOs already marked found are skipped, so only newly found ids are returned.
            if (qso.foundUtc.isValid())
                continue;
            const QsoIdentity recorded = IdentityOf(qso);
            const auto candidates = receivedByKey.constFind(matchKey(recorded));
            if (candidates == receivedByKey.cend())
                continue;
            for (const QsoIdentity* candidate : *candidates) {
                if (sameMode(recorded, *candidate, modes)) {
                    // One fitting candidate is enough; break keeps this id from being added twice.
                    found << qso.id;
                    break;
                }
            }
        }
    }
    return found;
}

} // namespace qslsync
