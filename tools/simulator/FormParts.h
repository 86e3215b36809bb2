#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace simulator {

// One part of a multipart/form-data body as it came over the wire.
struct FormPart {
    QList<QByteArray> headerLines;
    QByteArray name;
    std::optional<QByteArray> fileName;
    QByteArray contentType;
    QByteArray data;
};

// The boundary parameter of a Content-Type header; empty when there is none.
QByteArray BoundaryOf(const QByteArray& contentType);
// Splits a body into its parts. Lenient on purpose: names may be quoted (inner quotes doubled)
// or bare, header names may be in any case, so that every layout a client sends is recorded.
QList<FormPart> ParseFormParts(const QByteArray& body, const QByteArray& boundary);
// The first part of that name, if any.
const FormPart* FindPart(const QList<FormPart>& parts, const QByteArray& name);

} // namespace simulator
