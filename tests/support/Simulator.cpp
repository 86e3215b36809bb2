/*
 * Drives one simulator run for the tests. The constructor writes the configuration into a
 * temporary folder and starts the process. After that, every query or change is an HTTPS request
 * to the simulator's /_sim control paths, checked against the run's own certificate authority.
 * config_ keeps the configuration last sent, so settings(), apiKey() and setLotwProcessingDelay
 * read it without asking the process. The free functions pick requests and multipart parts out of
 * the JSON that requests() returns.
 */
#include "Simulator.h"

#include "TestProfile.h"
#include "services/HttpClient.h"
#include "services/LotwIni.h"
#include "services/ServiceSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>

namespace qslsync {

Simulator::Simulator(const QJsonObject& config) : config_(config) {
    const QString configFile = dir_.filePath(QStringLiteral("config.json"));
    QFile file(configFile);
    // If the open or write fails, port_ stays 0, so isRunning() is false and errorText names the
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(config).toJson()) < 0) {
        errorText_ = QStringLiteral("cannot write ") + configFile;
        return;
    }
    file.close();
    // A port of 0 means the process did not come up; its reason is kept for errorText().
    port_ = process_.start(configFile, caFile());
    if (port_ == 0)
        errorText_ = process_.errorText();
}

QString Simulator::baseUrl() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(port_);
}

QUrl Simulator::url(const QString& pathAndQuery) const {
    return QUrl(baseUrl() + pathAndQuery);
}

QString Simulator::caFile() const {
    return dir_.filePath(QStringLiteral("ca.pem"));
}

QByteArray Simulator::control(const QString& method, const QString& path,
                              const QByteArray& body) const {
    ServiceSettings settings;
    settings.caCertificates = caFile();
    const HttpAnswer answer = HttpClient(settings).send(method.toLatin1(), url(path), body,
                                                        QStringLiteral("application/json"));
    // Any answer that is not ok gives an empty body, unreachable simulator included. configure
    // reads that as failure, and the JSON readers turn it into an empty array.
    return answer.isOk() ? answer.body : QByteArray();
}

bool Simulator::configure(const QJsonObject& sections) {
    // Each given section replaces the local copy's section whole: a "lotw" object passed here
    // drops every field of the earlier one that it does not repeat.
    for (auto it = sections.begin(); it != sections.end(); ++it)
        config_.insert(it.key(), it.value());
    return !control(QStringLiteral("POST"), QStringLiteral("/_sim/config"),
                    QJsonDocument(sections).toJson())
                .isEmpty();
}

QJsonArray Simulator::requests() const {
    return QJsonDocument::fromJson(control(QStringLiteral("GET"), QStringLiteral("/_sim/requests")))
        .array();
}

void Simulator::clearRequests() {
    control(QStringLiteral("DELETE"), QStringLiteral("/_sim/requests"));
}

QJsonArray Simulator::lotwReceived() const {
    return QJsonDocument::fromJson(
               control(QStringLiteral("GET"), QStringLiteral("/_sim/lotw/received")))
        .array();
}

void Simulator::clearLotwReceived() {
    control(QStringLiteral("DELETE"), QStringLiteral("/_sim/lotw/received"));
}

bool Simulator::setLotwProcessingDelay(qint64 seconds) {
    // The current lotw section is read first because configure replaces it whole. For example,
    // {"x":1} becomes {"x":1,"processingDelaySeconds":30}, so the other fields survive.
    QJsonObject lotw = config_[QStringLiteral("lotw")].toObject();
    lotw.insert(QStringLiteral("processingDelaySeconds"), seconds);
    return configure({{QStringLiteral("lotw"), lotw}});
}

bool Simulator::serve(const QJsonObject& sections) {
    const bool configured = configure(sections);
    // Requests are cleared even when configuring failed; the result reports only the configuration
    // step.
    clearRequests();
    return configured;
}

QStringList Simulator::targets() const {
    QStringList list;
    for (const QJsonValue& request : requests())
        list << request[QStringLiteral("target")].toString();
    return list;
}

ServiceSettings Simulator::settings() const {
    ServiceSettings settings;
    settings.lotw = settings.eqsl = settings.clubLog = baseUrl();
    settings.caCertificates = caFile();
    // Without a key in the clublog section, clubLogApiKey keeps the value ServiceSettings starts
    // with.
    if (!apiKey().isEmpty())
        settings.clubLogApiKey = apiKey();
    return settings;
}

QString Simulator::apiKey() const {
    return config_[QStringLiteral("clublog")][QStringLiteral("apiKey")].toString();
}

void Simulator::writeServiceSettings(const QString& programFolder) const {
    IniEntries services{{QStringLiteral("LoTW"), baseUrl()},
                        {QStringLiteral("eQSL"), baseUrl()},
                        {QStringLiteral("ClubLog"), baseUrl()},
                        {QStringLiteral("CACertificates"), caFile()}};
    // As in settings(), no ClubLogApiKey entry is written when the configuration has no key.
    if (!apiKey().isEmpty())
        services.append({QStringLiteral("ClubLogApiKey"), apiKey()});
    WriteIniSections(QDir(programFolder).filePath(QStringLiteral("lotw.ini")),
                     {{QStringLiteral("Services"), services}});
}

QJsonArray RequestsTo(const QJsonArray& requests, const QString& path) {
    QJsonArray matching;
    for (const QJsonValue& request : requests)
        if (request[QStringLiteral("path")].toString() == path)
            matching.append(request);
    return matching;
}

QJsonObject PartNamed(const QJsonValue& request, const QString& name) {
    // The first part with that name wins. With none, the result is an empty object, and PartData
    // then decodes an empty string to empty bytes.
    for (const QJsonValue& part : request[QStringLiteral("parts")].toArray())
        if (part[QStringLiteral("name")].toString() == name)
            return part.toObject();
    return {};
}

QByteArray PartData(const QJsonValue& request, const QString& name) {
    return QByteArray::fromBase64(
        PartNamed(request, name)[QStringLiteral("data")].toString().toLatin1());
}

QString ClosedAddress() {
    // Listening without a port lets the system pick a free one; closing the server leaves that
    // port with nothing listening on it.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("https://127.0.0.1:%1").arg(port);
}

QJsonObject Simulator::demoConfig() {
    // The file is read from the binary folder; a missing or unreadable file gives an empty object.
    QFile file(BinaryFolder() + QStringLiteral("/simulator-demo-config.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace qslsync
