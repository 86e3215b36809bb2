#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qslsync {

// Eight upper-case hexadecimal digits of a fresh random number below 0x7FFFFFFF, then
// "_Synapse_boundary".
QString MakeBoundary();
// The body LoTW takes: one part "upfile" named by the signed file's full path, written with the
// system's separators.
QByteArray LotwUploadBody(const QString& boundary, const QString& filePath,
                          const QByteArray& fileBytes);
// Text fields "name=value" in order, then the part "file" named by the path's last component.
QByteArray FormUploadBody(const QString& boundary, const QStringList& fields,
                          const QString& filePath, const QByteArray& fileBytes);
// The Content-Type of a body with that boundary.
QString MultipartContentType(const QString& boundary);

} // namespace qslsync
