/*
 * Turns an uploaded signed file into the QSO records that the simulated LoTW report later serves.
 * The file is gunzipped and read as tag records. Each tCONTACT record is reduced to six report
 * fields, with call, band and mode in capitals. Date and time lose their separators, and the mode
 * is sorted into a group.
 */
#include "LotwReception.h"

#include "adif/Gunzip.h"
#include "adif/TagRecords.h"

#include <optional>

namespace simulator {

namespace {

QString digitsOf(QString text) {
    // For example, "12:34:56Z" becomes "123456", and a "yyyy-MM-dd" date becomes eight digits.
    text.remove(QLatin1Char('-')).remove(QLatin1Char(':')).remove(QLatin1Char('Z'));
    return text;
}

// LoTW's group of a mode: CW, PHONE, IMAGE or DATA.
QString modeGroup(const QString& mode) {
    static const QStringList phone{"AM",  "FM",   "SSB",   "USB",    "LSB", "DIGITALVOICE",
                                   "DMR", "C4FM", "DSTAR", "FREEDV", "M17"};
    static const QStringList image{"SSTV", "FAX", "ATV"};
    const QString upper = mode.toUpper();
    if (upper == QStringLiteral("CW"))
        return QStringLiteral("CW");
    if (phone.contains(upper))
        return QStringLiteral("PHONE");
    if (image.contains(upper))
        return QStringLiteral("IMAGE");
    // Any mode in no list, including an empty one, counts as DATA.
    return QStringLiteral("DATA");
}

} // namespace

QList<QJsonObject> ReceivedContacts(const QByteArray& signedFile) {
    const std::optional<QByteArray> text = qslsync::Gunzip(signedFile);
    if (!text)
        return {};
    QList<QJsonObject> contacts;
    for (const qslsync::TagRecord& record : qslsync::ReadTagRecords(*text)) {
        if (record.value(QStringLiteral("REC_TYPE"))
                .compare(QLatin1String("tCONTACT"), Qt::CaseInsensitive) != 0)
            continue;
        const QString mode = record.value(QStringLiteral("MODE")).toUpper();
        // TIME_ON keeps only its first six digits, hours, minutes and seconds, so fractions or
        // extra digits are cut off.
        contacts.append(
            QJsonObject{{"CALL", record.value(QStringLiteral("CALL")).toUpper()},
                        {"BAND", record.value(QStringLiteral("BAND")).toUpper()},
                        {"MODE", mode},
                        {"APP_LoTW_MODEGROUP", modeGroup(mode)},
                        {"QSO_DATE", digitsOf(record.value(QStringLiteral("QSO_DATE")))},
                        {"TIME_ON", digitsOf(record.value(QStringLiteral("QSO_TIME"))).left(6)}});
    }
    return contacts;
}

} // namespace simulator
