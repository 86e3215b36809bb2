/*
 * Reads the QSOs of an exported ADIF file and of TrustedQSL's gzip-packed signed file into
 * QsoIdentity values, and decides which exported QSOs were signed. Both readers go through
 * ReadTagRecords; the signed file is unpacked first, and only its tCONTACT records count.
 * SignedAmong pairs each signed QSO with one exported QSO of the same call, date, minute and band,
 * preferring a mode match, and uses each exported QSO up once. QsoText formats one identity for
 * messages.
 */
#include "TrustedQslSignedFile.h"

#include "adif/Gunzip.h"
#include "adif/TagRecords.h"
#include "core/Error.h"

#include <QHash>
#include <algorithm>

namespace qslsync {

namespace {

// 12:34:56 and 123456 both give 1234; unlike the report reader, the result is not checked as a
// time of day.
QString minuteOf(const QString& time) {
    QString digits = time;
    digits.remove(QLatin1Char(':'));
    return digits.left(4);
}

// The gzip file's content; Error when it is none.
QByteArray gunzip(const QByteArray& packed) {
    QString problem;
    if (std::optional<QByteArray> text = Gunzip(packed, &problem))
        return *text;
    // Out of memory gets its own message; any other problem is reported as an incomplete gzip file
    // with Gunzip's reason.
    if (problem == QLatin1String("out of memory"))
        throw Error(QStringLiteral("The signed file cannot be unpacked: out of memory."));
    throw Error(QStringLiteral("The signed file is not a complete gzip file (%1).").arg(problem));
}

QString matchKey(const QsoIdentity& qso) {
    return qso.call.toUpper() + QLatin1Char('|') + qso.date.toString(Qt::ISODate) +
           QLatin1Char('|') + qso.minute + QLatin1Char('|') + qso.band.toUpper();
}

bool sameMode(const QsoIdentity& exported, const QsoIdentity& signedQso) {
    // A signed record carries only MODE, so it is compared with the exported mode and, when set,
    // the exported submode, letter case aside.
    return signedQso.mode.compare(exported.mode, Qt::CaseInsensitive) == 0 ||
           (!exported.submode.isEmpty() &&
            signedQso.mode.compare(exported.submode, Qt::CaseInsensitive) == 0);
}

} // namespace

QList<QsoIdentity> ReadExportedQsos(QByteArrayView adif) {
    QList<QsoIdentity> qsos;
    for (const TagRecord& record : ReadTagRecords(adif)) {
        // Records without CALL are skipped; a missing date or time still gives an entry, with an
        // invalid date or an empty minute.
        if (!record.contains(QStringLiteral("CALL")))
            continue;
        qsos.append({record.value(QStringLiteral("CALL")), record.value(QStringLiteral("BAND")),
                     record.value(QStringLiteral("MODE")), record.value(QStringLiteral("SUBMODE")),
                     QDate::fromString(record.value(QStringLiteral("QSO_DATE")),
                                       QStringLiteral("yyyyMMdd")),
                     minuteOf(record.value(QStringLiteral("TIME_ON")))});
    }
    return qsos;
}

QList<QsoIdentity> ReadSignedQsos(const QByteArray& signedFile) {
    QList<QsoIdentity> qsos;
    for (const TagRecord& record : ReadTagRecords(gunzip(signedFile))) {
        if (record.value(QStringLiteral("REC_TYPE"))
                .compare(QLatin1String("tCONTACT"), Qt::CaseInsensitive) != 0)
            continue;
        qsos.append({record.value(QStringLiteral("CALL")), record.value(QStringLiteral("BAND")),
                     record.value(QStringLiteral("MODE")), QString(),
                     QDate::fromString(record.value(QStringLiteral("QSO_DATE")), Qt::ISODate),
                     minuteOf(record.value(QStringLiteral("QSO_TIME")))});
    }
    return qsos;
}

QList<bool> SignedAmong(const QList<QsoIdentity>& exported, const QList<QsoIdentity>& signedQsos) {
    // Each key lists exported indexes in file order, so two exported QSOs with the same key need
    // two signed ones before both count as signed.
    QHash<QString, QList<qsizetype>> unmatched;
    for (qsizetype i = 0; i < exported.size(); ++i)
        unmatched[matchKey(exported[i])].append(i);
    QList<bool> isSigned(exported.size(), false);
    for (const QsoIdentity& signedQso : signedQsos) {
        const auto candidates = unmatched.find(matchKey(signedQso));
        if (candidates == unmatched.end() || candidates->isEmpty())
            continue;
        const auto sameModeFirst =
            std::find_if(candidates->begin(), candidates->end(),
                         [&](qsizetype i) { return sameMode(exported[i], signedQso); });
        // Without a mode match the first remaining candidate is taken anyway, so a QSO whose mode
        // differs after signing is still marked signed.
        const auto taken = sameModeFirst != candidates->end() ? sameModeFirst : candidates->begin();
        isSigned[*taken] = true;
        // Erasing the taken index keeps one signed QSO from marking two exported ones.
        candidates->erase(taken);
    }
    return isSigned;
}

QString QsoText(const QsoIdentity& qso) {
    // The submode is shown when set, and a minute of 1407 prints as 14:07.
    const QString mode = qso.submode.isEmpty() ? qso.mode : qso.submode;
    return QStringLiteral("%1 %2 %3:%4 %5 %6")
        .arg(qso.call, qso.date.toString(Qt::ISODate), qso.minute.left(2), qso.minute.mid(2),
             qso.band, mode);
}

} // namespace qslsync
