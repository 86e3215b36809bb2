#pragma once

#include "FormParts.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace simulator {

// A request as the simulated services see it: the query decoded, a multipart body split.
struct ServiceRequest {
    QByteArray method;
    QString path;
    QByteArray target; // the request target exactly as sent
    QList<QPair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray contentType;
    QByteArray body;
    QList<FormPart> parts;

    // The first query value of that name; names compared with or without regard to case.
    QString param(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    bool hasParam(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // What tests read back: method, path, query, headers, body and parts (bytes in base64).
    QJsonObject toJson() const;
};

} // namespace simulator
