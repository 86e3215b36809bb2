/*
 * Holds the simulator's shared state behind one mutex: the JSON configuration, the recorded
 * requests, the QSOs taken from LoTW uploads and the eQSL files offered for download. handle
 * records a request, takes the first matching fault rule, lets answer route the request to a
 * service and applies the rule to the reply. Uploaded QSOs wait for a configurable processing
 * delay before the report shows them. Changing the configuration retimes the ones still waiting.
 * The private helpers are called only from public methods that already hold the lock.
 */
#include "SimulatorState.h"

#include "LotwReception.h"
#include "Services.h"

#include <QTimeZone>
#include <algorithm>

namespace simulator {

namespace {

Reply notFound() {
    Reply reply;
    reply.status = 404;
    reply.contentType = "text/plain";
    reply.body = "Not found";
    return reply;
}

// LoTW's times are whole seconds.
QDateTime nowToTheSecond() {
    // Drops the milliseconds so upload and processing stamps are exact seconds.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc());
}

QString lotwStamp(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool ruleMatches(const QJsonObject& rule, const ServiceRequest& request) {
    const QString path = rule["path"].toString(QStringLiteral("*"));
    const QString method = rule["method"].toString();
    // A rule without a path matches every path, and one without a method matches every method.
    // compare returns nonzero on a difference, so either mismatch rejects the rule.
    if ((path != QStringLiteral("*") && path.compare(request.path, Qt::CaseInsensitive)) ||
        (!method.isEmpty() &&
         method.compare(QString::fromLatin1(request.method), Qt::CaseInsensitive)))
        return false;
    const QJsonObject query = rule["query"].toObject();
    // Every query entry of the rule must be present with an equal value; names and values are
    // compared without case.
    for (auto it = query.begin(); it != query.end(); ++it)
        if (!request.hasParam(it.key(), Qt::CaseInsensitive) ||
            request.param(it.key(), Qt::CaseInsensitive)
                .compare(it.value().toString(), Qt::CaseInsensitive))
            return false;
    return true;
}

// Applies the rule's status, body and headers to `reply`; the rest is left to the server.
Fault applyFault(const QJsonObject& rule, Reply& reply) {
    // A status replaces the service's reply with plain text. Headers are added whether or not a
    // status is set.
    if (rule.contains("status")) {
        reply.status = rule["status"].toInt();
        reply.contentType = "text/plain";
        reply.body = rule["body"].toString(QStringLiteral("Simulated failure")).toUtf8();
    }
    const QJsonObject headers = rule["headers"].toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        reply.headers.append({it.key().toUtf8(), it.value().toString().toUtf8()});
    Fault fault;
    fault.delayMs = rule["delayMs"].toInt();
    fault.closeMidBody = rule["closeMidBody"].toBool();
    fault.cutShort = rule["cutShort"].toBool();
    return fault;
}

bool dropped(const QString& call, const QJsonArray& dropCalls) {
    return std::any_of(dropCalls.begin(), dropCalls.end(), [&](const QJsonValue& dropCall) {
        const QString named = dropCall.toString();
        // "*" drops every call.
        return named == QStringLiteral("*") || named.compare(call, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

QJsonObject SimulatorState::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void SimulatorState::mergeConfig(const QJsonObject& sections) {
    std::lock_guard lock(mutex_);
    // Only top-level sections are replaced, so posting {"lotw": {...}} swaps the whole lotw
    // section rather than single keys in it.
    for (auto it = sections.begin(); it != sections.end(); ++it)
        config_.insert(it.key(), it.value());
    retimeWaitingQsos();
}

void SimulatorState::replaceConfig(const QJsonObject& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
    retimeWaitingQsos();
}

QJsonArray SimulatorState::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void SimulatorState::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_ = QJsonArray();
}

QJsonArray SimulatorState::lotwReceived() const {
    std::lock_guard lock(mutex_);
    QJsonArray received;
    for (const ReceivedQso& qso : lotwReceived_) {
        QJsonObject record = qso.contact;
        // Unlike the report, this also lists QSOs still waiting, together with their upload time.
        record["APP_LoTW_RXQSO"] = lotwStamp(qso.processed);
        record["uploaded"] = lotwStamp(qso.uploaded);
        received.append(record);
    }
    return received;
}

void SimulatorState::clearLotwReceived() {
    std::lock_guard lock(mutex_);
    lotwReceived_.clear();
}

Outcome SimulatorState::handle(const ServiceRequest& request) {
    std::lock_guard lock(mutex_);
    // Recorded before a fault rule is taken, so faulted requests also show in the log.
    requests_.append(request.toJson());
    const QJsonObject rule = takeFaultRule(request);
    Outcome outcome;
    outcome.reply = answer(request, rule);
    outcome.fault = applyFault(rule, outcome.reply);
    return outcome;
}

Reply SimulatorState::answer(const ServiceRequest& request, const QJsonObject& faultRule) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    if (get && path == QStringLiteral("/lotwuser/lotwreport.adi"))
        return LotwReport(request, config_["lotw"].toObject(), processedLotwQsos(now), now);
    const bool uploadWithLogin = path == QStringLiteral("/lotwuser/upload");
    if (post && (uploadWithLogin || path == QStringLiteral("/lotw/upload"))) {
        QByteArray signedFile;
        // signedFile stays empty unless the upload is accepted, and receiveLotwUpload ignores an
        // empty file.
        Reply reply = LotwUpload(request, config_["lotw"].toObject(), uploadWithLogin, &signedFile);
        // An upload answered with a failure status never reached LoTW's queue.
        if (!faultRule.contains("status"))
            receiveLotwUpload(signedFile, faultRule["dropCalls"].toArray());
        return reply;
    }
    if (get &&
        path.compare(QStringLiteral("/qslcard/DownloadInBox.cfm"), Qt::CaseInsensitive) == 0) {
        EqslDownload download;
        // The serial rises with every inbox request, including ones later answered with a fault
        // status.
        Reply reply = EqslInbox(request, config_["eqsl"].toObject(), now, ++eqslSerial_, &download);
        if (!download.name.isEmpty())
            eqslFiles_.insert(download.name + QStringLiteral(".adi"), download.bytes);
        return reply;
    }
    const QString filesFolder = QStringLiteral("/downloadedfiles/");
    if (get && path.startsWith(filesFolder, Qt::CaseInsensitive)) {
        // The folder prefix matches without case, but the file name lookup is exact.
        const auto file = eqslFiles_.constFind(path.mid(filesFolder.size()));
        if (file == eqslFiles_.constEnd())
            return notFound();
        Reply reply;
        reply.contentType = "application/octet-stream";
        reply.body = *file;
        return reply;
    }
    if (post && path == QStringLiteral("/putlogs.php"))
        return ClubLogUpload(request, config_["clublog"].toObject());
    return notFound();
}

QJsonObject SimulatorState::takeFaultRule(const ServiceRequest& request) {
    QJsonArray faults = config_["faults"].toArray();
    for (qsizetype i = 0; i < faults.size(); ++i) {
        QJsonObject rule = faults[i].toObject();
        if (!ruleMatches(rule, request))
            continue;
        // A rule with times matches only while times is positive. Each use writes the lowered
        // count back into config_, and once it is spent later rules are tried. A rule without
        // times matches every time.
        if (rule.contains("times")) {
            const int times = rule["times"].toInt();
            if (times <= 0)
                continue;
            rule["times"] = times - 1;
            faults[i] = rule;
            config_["faults"] = faults;
        }
        return rule;
    }
    return {};
}

void SimulatorState::receiveLotwUpload(const QByteArray& signedFile, const QJsonArray& dropCalls) {
    if (signedFile.isEmpty())
        return;
    const QDateTime uploaded = nowToTheSecond();
    // processed is when the QSO appears in the report: with a 60-second delay, a file uploaded at
    // T shows at T+60.
    const QDateTime processed = uploaded.addSecs(processingDelaySeconds());
    for (const QJsonObject& contact : ReceivedContacts(signedFile))
        if (!dropped(contact["CALL"].toString(), dropCalls))
            lotwReceived_.append({contact, uploaded, processed});
}

QList<QJsonObject> SimulatorState::processedLotwQsos(const QDateTime& nowUtc) const {
    QList<QJsonObject> records;
    for (const ReceivedQso& qso : lotwReceived_) {
        // QSOs not yet processed stay out. The rest come back unconfirmed, with their processing
        // time as APP_LoTW_RXQSO.
        if (qso.processed > nowUtc)
            continue;
        QJsonObject record = qso.contact;
        record["APP_LoTW_RXQSO"] = lotwStamp(qso.processed);
        record["QSL_RCVD"] = "N";
        records.append(record);
    }
    return records;
}

qint64 SimulatorState::processingDelaySeconds() const {
    // A missing or negative delay counts as zero.
    return std::max<qint64>(0, config_["lotw"]["processingDelaySeconds"].toInteger());
}

void SimulatorState::retimeWaitingQsos() {
    const QDateTime now = nowToTheSecond();
    const qint64 delay = processingDelaySeconds();
    // Only waiting QSOs move. Take one uploaded at T when the delay is lowered from 600 to 60 at
    // T+30: it now shows at T+60. If the delay is lowered to 0 instead, it shows at T+30, that is
    // at once. Already processed QSOs keep their stamps.
    for (ReceivedQso& qso : lotwReceived_)
        if (qso.processed > now)
            qso.processed = std::max(now, qso.uploaded.addSecs(delay));
}

} // namespace simulator
