/*
 * Simulates LoTW's report download and file upload. LotwReport checks the login and the query's
 * dates and merges the configured confirmations with the processed upload QSOs. It fills in
 * derived fields, filters and sorts the records newest first, and writes an ADIF report in LoTW's
 * layout. LotwUpload decides from the configured verdict, the login and the "upfile" part whether
 * an upload is accepted, and hands the file back to the caller. Refusals come as HTML pages with
 * status 200.
 */
#include "Services.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>

namespace simulator {

namespace {

// LoTW's own order of the fields in a record; any other field follows in name order.
const QStringList fieldOrder{"CALL",           "BAND",       "FREQ",
                             "MODE",           "SUBMODE",    "APP_LoTW_MODEGROUP",
                             "PROP_MODE",      "SAT_NAME",   "QSO_DATE",
                             "APP_LoTW_RXQSO", "TIME_ON",    "APP_LoTW_QSO_TIMESTAMP",
                             "QSL_RCVD",       "QSLRDATE",   "APP_LoTW_RXQSL",
                             "DXCC",           "COUNTRY",    "PFX",
                             "IOTA",           "GRIDSQUARE", "STATE",
                             "CNTY",           "CQZ",        "ITUZ"};
// The other station's location, sent only with qso_qsldetail=yes.
const QStringList detailFields{"DXCC",  "COUNTRY", "PFX", "IOTA", "GRIDSQUARE",
                               "STATE", "CNTY",    "CQZ", "ITUZ"};
// Tails added after these fields' values in a record, outside the declared length.
const QHash<QString, QString> comments{
    {"APP_LoTW_RXQSO", " // QSO record inserted/modified at LoTW"},
    {"APP_LoTW_QSO_TIMESTAMP", " // QSO Date & Time; ISO-8601"},
    {"APP_LoTW_RXQSL", " // QSL record matched/modified at LoTW"}};

QByteArray page(const QString& title, const QString& content) {
    return QStringLiteral("<html>\n<head><title>%1</title></head>\n<body>\n%2\n</body>\n</html>\n")
        .arg(title, content)
        .toUtf8();
}

// Refused logins still get status 200; the refusal is only in the page text.
Reply loginRefused() {
    Reply reply;
    reply.body = page(QStringLiteral("Logbook of the World"),
                      QStringLiteral("<p><I>Username/password incorrect</I></p>"));
    return reply;
}

bool loginAccepted(const ServiceRequest& request, const QJsonObject& lotw) {
    return SameLogin(request.param("login"), request.param("password"), lotw["login"].toString(),
                     lotw["password"].toString());
}

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" as a comparable "YYYY-MM-DD HH:MM:SS"; empty stays
// empty, anything else gives nullopt.
std::optional<QString> sinceStamp(const QString& value) {
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?$"));
    if (value.isEmpty())
        return QString();
    if (!form.match(value).hasMatch())
        return std::nullopt;
    // A date alone gets midnight, so "yyyy-MM-dd" limits and "yyyy-MM-dd HH:mm:ss" stamps compare
    // correctly as strings.
    return value.size() == 10 ? value + QStringLiteral(" 00:00:00") : value;
}

std::optional<QString> qsoDateLimit(const QString& value) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (value.isEmpty())
        return QString();
    if (!form.match(value).hasMatch())
        return std::nullopt;
    // Dashes are dropped so that the limit compares as text with QSO_DATE in its "yyyyMMdd" form.
    return QString(value).remove(QLatin1Char('-'));
}

// The record with the fields LoTW always gives filled in from the others.
QJsonObject completed(QJsonObject record) {
    // Fields already present are kept, so upload QSOs, which carry QSL_RCVD N, stay unconfirmed.
    if (!record.contains("QSL_RCVD"))
        record["QSL_RCVD"] = "Y";
    const QString rxQsl = record["APP_LoTW_RXQSL"].toString();
    if (!record.contains("QSLRDATE") && rxQsl.size() >= 10)
        record["QSLRDATE"] = rxQsl.left(10).remove(QLatin1Char('-'));
    const QString date = record["QSO_DATE"].toString();
    // A short time is padded on the right: "1234" becomes "123400", and the timestamp ends in
    // "T12:34:00Z". Without an eight-digit QSO_DATE no timestamp is made.
    const QString time = record["TIME_ON"].toString().leftJustified(6, QLatin1Char('0'));
    if (!record.contains("APP_LoTW_QSO_TIMESTAMP") && date.size() == 8)
        record["APP_LoTW_QSO_TIMESTAMP"] = QStringLiteral("%1-%2-%3T%4:%5:%6Z")
                                               .arg(date.left(4), date.mid(4, 2), date.mid(6, 2),
                                                    time.left(2), time.mid(2, 2), time.mid(4, 2));
    return record;
}

QByteArray recordText(const QJsonObject& record, bool withDetail, bool withMyDetail) {
    QStringList names;
    for (const QString& name : fieldOrder)
        if (record.contains(name))
            names.append(name);
    // QJsonObject keys come sorted, so the fields outside fieldOrder follow in name order.
    QStringList others = record.keys();
    others.removeIf([&](const QString& name) { return fieldOrder.contains(name); });
    names += others;
    QByteArray text;
    for (const QString& name : names) {
        const QString value = record[name].toString();
        const bool own =
            name.startsWith(QStringLiteral("MY_")) || name == QStringLiteral("STATION_CALLSIGN");
        // Empty values are never written. Detail fields need withDetail, and the station's own
        // fields (MY_ prefix or STATION_CALLSIGN) need withMyDetail.
        if (value.isEmpty() || (!withDetail && detailFields.contains(name)) ||
            (!withMyDetail && own))
            continue;
        text += AdifField(name, value + comments.value(name)) + '\n';
    }
    return text + "<eor>\n\n";
}

} // namespace

Reply LotwReport(const ServiceRequest& request, const QJsonObject& lotw,
                 const QList<QJsonObject>& received, const QDateTime& nowUtc) {
    if (!loginAccepted(request, lotw))
        return loginRefused();
    // An absent qso_qsl means QSL-only; only "no", in any case, turns it off. The choice also
    // picks which since parameter and which stamp field filter and sort the records.
    const bool qslOnly = request.param("qso_qsl").compare("no", Qt::CaseInsensitive) != 0;
    const QString sinceName = qslOnly ? "qso_qslsince" : "qso_qsorxsince";
    const QString stampName = qslOnly ? "APP_LoTW_RXQSL" : "APP_LoTW_RXQSO";
    const auto since = sinceStamp(request.param(sinceName));
    const auto start = qsoDateLimit(request.param("qso_startdate"));
    const auto end = qsoDateLimit(request.param("qso_enddate"));
    if (!since || !start || !end) {
        Reply reply;
        reply.body = page(QStringLiteral("Logbook of the World"),
                          QStringLiteral("<p>Invalid date in the query</p>"));
        return reply;
    }

    QList<QJsonObject> candidates;
    for (const QJsonValue& value : lotw["confirmations"].toArray())
        candidates.append(completed(value.toObject()));
    for (const QJsonObject& record : received)
        candidates.append(completed(record));
    QList<QJsonObject> records;
    // Without qso_query=1 the report lists no records but still has its full header.
    if (request.param("qso_query") == QStringLiteral("1")) {
        for (const QJsonObject& record : candidates) {
            const QString date = record["QSO_DATE"].toString();
            if (qslOnly && record["QSL_RCVD"].toString() != QStringLiteral("Y"))
                continue;
            // An empty since or start lets every record pass, since every string is at least "".
            // An empty end would exclude everything, so it is checked only when given.
            if (record[stampName].toString() < *since || date < *start ||
                (!end->isEmpty() && date > *end))
                continue;
            records.append(record);
        }
    }
    // Newest stamp first. stable_sort keeps records with equal stamps in their merge order, with
    // configured confirmations before uploads.
    std::stable_sort(records.begin(), records.end(), [&](const auto& a, const auto& b) {
        return a[stampName].toString() > b[stampName].toString();
    });

    QByteArray text = "ARRL Logbook of the World Status Report\n";
    text += "Generated at " + nowUtc.toString("yyyy-MM-dd HH:mm:ss").toUtf8() + "\n";
    text += "for " + request.param("login").toUtf8() + "\n";
    text += "Query:\n";
    text += QByteArray("    QSL ONLY: ") + (qslOnly ? "YES" : "NO") + "\n";
    if (!since->isEmpty())
        text += (qslOnly ? "QSL RX SINCE: " : "QSO RX SINCE: ") + since->toUtf8() +
                " (user supplied value)\n";
    if (!start->isEmpty())
        text += "QSO START DATE: " + request.param("qso_startdate").toUtf8() + "\n";
    if (!end->isEmpty())
        text += "QSO END DATE: " + request.param("qso_enddate").toUtf8() + "\n";
    text += "\n" + AdifField("PROGRAMID", "LoTW") + "\n";
    // The newest record's stamp, or the since value when nothing matched. The field is left out
    // when both are empty.
    const QString last = records.isEmpty() ? *since : records.first()[stampName].toString();
    if (!last.isEmpty())
        text += AdifField(qslOnly ? "APP_LoTW_LASTQSL" : "APP_LoTW_LASTQSORX", last) + "\n";
    text += "\n" + AdifField("APP_LoTW_NUMREC", QString::number(records.size())) + "\n\n";
    text += "<eoh>\n\n";
    const bool detail = request.param("qso_qsldetail").compare("yes", Qt::CaseInsensitive) == 0;
    const bool myDetail = request.param("qso_mydetail").compare("yes", Qt::CaseInsensitive) == 0;
    for (const QJsonObject& record : records)
        text += recordText(record, detail, myDetail);
    text += "<APP_LoTW_EOF>\n";

    Reply reply;
    reply.contentType = "application/x-arrl-adif";
    reply.body = text;
    return reply;
}

Reply LotwUpload(const ServiceRequest& request, const QJsonObject& lotw, bool checkLogin,
                 QByteArray* acceptedFile) {
    const QJsonObject upload = lotw["upload"].toObject();
    QString message = upload["message"].toString(QStringLiteral("File queued for processing"));
    // By default the configured verdict and message decide; a verdict other than "accepted"
    // rejects the upload with that message.
    bool accepted = upload["verdict"].toString(QStringLiteral("accepted")) == "accepted";
    const FormPart* file = FindPart(request.parts, "upfile");
    // A bad login is reported ahead of a missing file. Without checkLogin the credentials are not
    // looked at.
    if (checkLogin && !loginAccepted(request, lotw)) {
        accepted = false;
        message = QStringLiteral("Username/password incorrect");
    } else if (!file || !file->fileName) {
        // A part named upfile without a filename parameter counts as no file.
        accepted = false;
        message = QStringLiteral("No file was uploaded");
    }
    // accepted can be true here only when both checks passed, so file is non-null; acceptedFile
    // must then point to storage.
    if (accepted)
        *acceptedFile = file->data;
    Reply reply;
    // The .UPL. and .UPLMESSAGE. comments carry the verdict and message in fixed markers. The
    // message also shows as the paragraph and is HTML-escaped in both places.
    reply.body = page(QStringLiteral("Logbook File Upload"),
                      QStringLiteral("<h1>Logbook File Upload</h1>\n<!-- .UPL. %1 -->\n"
                                     "<!-- .UPLMESSAGE. %2 -->\n<p>%2</p>")
                          .arg(accepted ? QStringLiteral("accepted") : QStringLiteral("rejected"),
                               message.toHtmlEscaped()));
    return reply;
}

} // namespace simulator
