#include "SimulatorState.h"

#include "Services.h"

#include <QDateTime>

namespace simulator {

namespace {

Reply notFound() {
    Reply reply;
    reply.status = 404;
    reply.contentType = "text/plain";
    reply.body = "Not found";
    return reply;
}

} // namespace

QJsonObject SimulatorState::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void SimulatorState::mergeConfig(const QJsonObject& sections) {
    std::lock_guard lock(mutex_);
    for (auto it = sections.begin(); it != sections.end(); ++it)
        config_.insert(it.key(), it.value());
}

void SimulatorState::replaceConfig(const QJsonObject& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
}

QJsonArray SimulatorState::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void SimulatorState::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_ = QJsonArray();
}

Outcome SimulatorState::handle(const ServiceRequest& request) {
    std::lock_guard lock(mutex_);
    requests_.append(request.toJson());
    Outcome outcome;
    outcome.reply = answer(request);
    outcome.fault = takeFault(request, outcome.reply);
    return outcome;
}

Reply SimulatorState::answer(const ServiceRequest& request) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    if (get && path == QStringLiteral("/lotwuser/lotwreport.adi"))
        return LotwReport(request, config_["lotw"].toObject(), now);
    if (post && path == QStringLiteral("/lotwuser/upload"))
        return LotwUpload(request, config_["lotw"].toObject(), true);
    if (post && path == QStringLiteral("/lotw/upload"))
        return LotwUpload(request, config_["lotw"].toObject(), false);
    if (get &&
        path.compare(QStringLiteral("/qslcard/DownloadInBox.cfm"), Qt::CaseInsensitive) == 0) {
        EqslDownload download;
        Reply reply = EqslInbox(request, config_["eqsl"].toObject(), now, ++eqslSerial_, &download);
        if (!download.name.isEmpty())
            eqslFiles_.insert(download.name + QStringLiteral(".adi"), download.bytes);
        return reply;
    }
    const QString filesFolder = QStringLiteral("/downloadedfiles/");
    if (get && path.startsWith(filesFolder, Qt::CaseInsensitive)) {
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

Fault SimulatorState::takeFault(const ServiceRequest& request, Reply& reply) {
    QJsonArray faults = config_["faults"].toArray();
    for (qsizetype i = 0; i < faults.size(); ++i) {
        QJsonObject rule = faults[i].toObject();
        const QString path = rule["path"].toString(QStringLiteral("*"));
        const QString method = rule["method"].toString();
        if ((path != QStringLiteral("*") && path.compare(request.path, Qt::CaseInsensitive)) ||
            (!method.isEmpty() &&
             method.compare(QString::fromLatin1(request.method), Qt::CaseInsensitive)))
            continue;
        if (rule.contains("times")) {
            const int times = rule["times"].toInt();
            if (times <= 0)
                continue;
            rule["times"] = times - 1;
            faults[i] = rule;
            config_["faults"] = faults;
        }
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
    return {};
}

} // namespace simulator
