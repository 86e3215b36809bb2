/*
 * Imitates eQSL's DownloadInBox. EqslInbox checks the login and any configured error, parses the
 * three date filters into fixed-width "YYYYMMDDHHMM" strings, and keeps the inbox records that
 * fall inside them. It then stores an ADIF file in the caller's EqslDownload under an
 * account-plus-serial name and returns an HTML page that links to it. Every outcome, errors
 * included, is an HTML page.
 */
#include "Services.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

namespace simulator {

namespace {

// eQSL's own order of the fields in an inbox record; any other field follows in name order,
// the two received fields last.
const QStringList fieldOrder{"CALL",     "QSO_DATE",     "TIME_ON",  "BAND",        "MODE",
                             "SUBMODE",  "PROP_MODE",    "SAT_NAME", "RST_SENT",    "RST_RCVD",
                             "QSL_SENT", "QSL_SENT_VIA", "QSLMSG",   "APP_EQSL_AG", "GRIDSQUARE"};
// These two fields are written on every record, even when the record lacks them.
const QStringList lastFields{"EQSL_QSL_RCVD", "EQSL_QSLRDATE"};

QByteArray page(const QString& content) {
    return QStringLiteral("<HTML>\r\n<HEAD><TITLE>eQSL.cc DownloadInBox</TITLE></HEAD>\r\n"
                          "<BODY>\r\n%1\r\n</BODY>\r\n</HTML>\r\n")
        .arg(content)
        .toUtf8();
}

Reply pageReply(const QString& content) {
    Reply reply;
    reply.body = page(content);
    return reply;
}

// RcvdSince: "YYYYMMDD" or "YYYYMMDDHHMM" as "YYYYMMDDHHMM".
std::optional<QString> receivedSince(const QString& value) {
    static const QRegularExpression form(QStringLiteral("^\\d{8}(\\d{4})?$"));
    if (value.isEmpty())
        return QString();
    if (!form.match(value).hasMatch())
        return std::nullopt;
    // An 8-digit day is padded to midnight; for example, "20240105" becomes "202401050000". An
    // empty value gives an empty string, which sets no lower bound.
    return value.leftJustified(12, QLatin1Char('0'));
}

// LimitDateLo/Hi: "MM/DD/YYYY" with an optional " HH:MM", as "YYYYMMDDHHMM".
std::optional<QString> qsoLimit(const QString& value, const QString& defaultTime) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})(?: (\\d{2}):(\\d{2}))?$"));
    if (value.isEmpty())
        return QString();
    const auto match = form.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    const QString time =
        match.captured(4).isEmpty() ? defaultTime : match.captured(4) + match.captured(5);
    // Date parts are reordered into sortable form. For example, "03/15/2024" with default "2359"
    // becomes "202403152359", and "03/15/2024 14:30" becomes "202403151430".
    return match.captured(3) + match.captured(1) + match.captured(2) + time;
}

QByteArray inboxText(const QString& user, const QList<QJsonObject>& records,
                     const QDateTime& nowUtc) {
    // The fixed English locale keeps day, month and AM/PM names independent of the host.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QByteArray text = "ADIF 3 Export from eQSL.cc\r\n";
    text += "Received eQSLs for " + user.toUpper().toUtf8() + "\r\n";
    text += "for QSOs between 01-Jan-1993 and 31-Dec-2035\r\n";
    text +=
        "Generated on " +
        english.toString(nowUtc, QStringLiteral("dddd, MMMM dd, yyyy 'at' hh:mm:ss AP")).toUtf8() +
        " UTC\r\n";
    text += AdifField("PROGRAMID", "eQSL.cc DownloadInbox") + "\r\n";
    text += AdifField("ADIF_Ver", "3.1.0") + "\r\n";
    text += "<EOH>\r\n";
    for (const QJsonObject& record : records) {
        QStringList names = fieldOrder;
        // Fields in eQSL's order are kept only when present, except RST_RCVD, which is always
        // written and comes out as "<RST_RCVD:0>" when missing.
        names.removeIf([&](const QString& name) {
            return !record.contains(name) && name != QStringLiteral("RST_RCVD");
        });
        QStringList others = record.keys();
        // record.keys() is sorted by name, which gives the remaining fields their order;
        // "received" is simulator-only and never written.
        others.removeIf([&](const QString& name) {
            return fieldOrder.contains(name) || lastFields.contains(name) ||
                   name == QStringLiteral("received");
        });
        names += others;
        names += lastFields;
        QByteArray line;
        for (const QString& name : names) {
            QString value = record[name].toString();
            // A record without EQSL_QSL_RCVD reports "Y".
            if (name == QStringLiteral("EQSL_QSL_RCVD") && value.isEmpty())
                value = QStringLiteral("Y");
            if (name == QStringLiteral("QSO_DATE"))
                line += QStringLiteral("<QSO_DATE:%1:D>%2").arg(value.size()).arg(value).toUtf8();
            else
                line += AdifField(name, value);
        }
        text += line + " <EOR>\r\n";
    }
    return text;
}

} // namespace

Reply EqslInbox(const ServiceRequest& request, const QJsonObject& eqsl, const QDateTime& nowUtc,
                int serial, EqslDownload* download) {
    // Parameter names are matched case-insensitively, like the real form.
    const QString user = request.param("UserName", Qt::CaseInsensitive);
    if (!SameLogin(user, request.param("Password", Qt::CaseInsensitive),
                   eqsl["username"].toString(), eqsl["password"].toString()))
        return pageReply(QStringLiteral("Error: No such Username/Password found"));
    if (const QString error = eqsl["error"].toString(); !error.isEmpty())
        return pageReply(error.toHtmlEscaped());
    const auto since = receivedSince(request.param("RcvdSince", Qt::CaseInsensitive));
    const auto low = qsoLimit(request.param("LimitDateLo", Qt::CaseInsensitive), "0000");
    const auto high = qsoLimit(request.param("LimitDateHi", Qt::CaseInsensitive), "2359");
    // A malformed value in any of the three filters rejects the whole request.
    if (!since || !low || !high)
        return pageReply(QStringLiteral("Error: Invalid date format"));

    QList<QJsonObject> records;
    for (const QJsonValue& value : eqsl["inbox"].toArray()) {
        const QJsonObject record = value.toObject();
        // The received time comes from "received" when present, otherwise from EQSL_QSLRDATE at
        // midnight.
        const QString received = record.contains("received")
                                     ? record["received"].toString()
                                     : record["EQSL_QSLRDATE"].toString() + QStringLiteral("0000");
        // TIME_ON is cut or padded to four digits; for example, "09" becomes "0900" and "093015"
        // becomes "0930".
        const QString qso = record["QSO_DATE"].toString() +
                            record["TIME_ON"].toString().left(4).leftJustified(4, '0');
        // Plain string comparison works because all values have the same width. An empty since or
        // low value passes everything, and an empty high value sets no upper limit.
        if (received < *since || qso < *low || (!high->isEmpty() && qso > *high))
            continue;
        records.append(record);
    }
    if (records.isEmpty())
        return pageReply(QStringLiteral("You have no log entries"));

    QString account = user.toUpper();
    // The file name keeps only letters and digits; for example, "k1-abc" with serial 7 gives
    // "K1ABC7".
    account.remove(QRegularExpression(QStringLiteral("[^A-Z0-9]")));
    download->name = QStringLiteral("%1%2").arg(account).arg(serial);
    // The download is filled only on this path, so the caller sees a file only when records were
    // found.
    download->bytes = inboxText(user, records, nowUtc);
    return pageReply(QStringLiteral("Your ADIF log file has been built and contains %1 records.\r\n"
                                    "<UL>\r\n"
                                    "<LI><A HREF=\"../downloadedfiles/%2.adi\">.ADI file</A>\r\n"
                                    "<LI><A HREF=\"../downloadedfiles/%2.txt\">.TXT file</A>\r\n"
                                    "</UL>")
                         .arg(records.size())
                         .arg(download->name));
}

} // namespace simulator
