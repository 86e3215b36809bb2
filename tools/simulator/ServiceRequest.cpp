/*
 * Gives the simulated services query lookup, and gives tests a JSON record of each request. param
 * and hasParam scan the query in order and stop at the first matching name. toJson encodes bytes
 * in base64 and lists each multipart part with its headers.
 */
#include "ServiceRequest.h"

#include <QJsonArray>

namespace simulator {

QString ServiceRequest::param(const QString& name, Qt::CaseSensitivity cs) const {
    for (const auto& [key, value] : query)
        if (key.compare(name, cs) == 0)
            return value;
    // Absent and empty values both give an empty string; hasParam tells them apart.
    return {};
}

bool ServiceRequest::hasParam(const QString& name, Qt::CaseSensitivity cs) const {
    for (const auto& item : query)
        if (item.first.compare(name, cs) == 0)
            return true;
    return false;
}

QJsonObject ServiceRequest::toJson() const {
    QJsonObject queryJson;
    // Unlike param, repeated names keep the last value here, since insert overwrites. Header names
    // are lowercased, so headers that differ only in case also collapse to the last one.
    for (const auto& [key, value] : query)
        queryJson.insert(key, value);
    QJsonObject headersJson;
    for (const auto& [key, value] : headers)
        headersJson.insert(QString::fromLatin1(key).toLower(), QString::fromLatin1(value));
    QJsonArray partsJson;
    for (const FormPart& part : parts) {
        // size is the byte count of the raw data, not of its base64 text.
        QJsonObject partJson{{"name", QString::fromUtf8(part.name)},
                             {"contentType", QString::fromLatin1(part.contentType)},
                             {"data", QString::fromLatin1(part.data.toBase64())},
                             {"size", part.data.size()}};
        if (part.fileName)
            partJson.insert("filename", QString::fromUtf8(*part.fileName));
        QJsonArray lines;
        for (const QByteArray& line : part.headerLines)
            lines.append(QString::fromUtf8(line));
        partJson.insert("headerLines", lines);
        partsJson.append(partJson);
    }
    return QJsonObject{{"method", QString::fromLatin1(method)},
                       {"path", path},
                       {"target", QString::fromLatin1(target)},
                       {"query", queryJson},
                       {"headers", headersJson},
                       {"body", QString::fromLatin1(body.toBase64())},
                       {"parts", partsJson}};
}

} // namespace simulator
