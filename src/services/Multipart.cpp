#include "Multipart.h"

#include "core/TextFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace qslsync {

namespace {

const QString crlf = QStringLiteral("\r\n");

// A name between double quotes, every inner double quote written twice.
QString quoted(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

QString MakeBoundary() {
    // The global generator is seeded once per process from the system's entropy source, so
    // boundaries differ between requests and between runs.
    const quint32 number = QRandomGenerator::global()->bounded(quint32(0x7FFFFFFF));
    // Compatibility: the boundary's form and the LoTW part's header lines are those LoTW has
    // always received from this program.
    return QStringLiteral("%1_Synapse_boundary")
        .arg(QString::number(number, 16).toUpper().rightJustified(8, QLatin1Char('0')));
}

QByteArray LotwUploadBody(const QString& boundary, const QString& filePath,
                          const QByteArray& fileBytes) {
    QByteArray body =
        EncodeAnsi(QStringLiteral("--") + boundary + crlf +
                   QStringLiteral("content-disposition: form-data; name=\"upfile\";") +
                   QStringLiteral(" filename=\"") + QDir::toNativeSeparators(filePath) + QLatin1Char('"') + crlf +
                   QStringLiteral("Content-Type: Application/octet-string") + crlf + crlf);
    body += fileBytes;
    body += EncodeAnsi(crlf + QStringLiteral("--") + boundary + QStringLiteral("--") + crlf);
    return body;
}

QByteArray FormUploadBody(const QString& boundary, const QStringList& fields,
                          const QString& filePath, const QByteArray& fileBytes) {
    QByteArray body;
    for (const QString& field : fields) {
        const qsizetype equals = field.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? field : field.left(equals);
        const QString value = equals < 0 ? QString() : field.mid(equals + 1);
        body += EncodeAnsi(QStringLiteral("--") + boundary + crlf +
                           QStringLiteral("Content-Disposition: form-data; name=") + quoted(name) +
                           crlf + QStringLiteral("Content-Type: text/plain") + crlf + crlf);
        body += EncodeAnsi(value);
        body += "\r\n";
    }
    body += EncodeAnsi(QStringLiteral("--") + boundary + crlf +
                       QStringLiteral("Content-Disposition: form-data; name=file; filename=") +
                       quoted(QFileInfo(filePath).fileName()) + crlf +
                       QStringLiteral("Content-Type: application/octet-stream") + crlf + crlf);
    body += fileBytes;
    body += EncodeAnsi(crlf + QStringLiteral("--") + boundary + QStringLiteral("--") + crlf);
    return body;
}

QString MultipartContentType(const QString& boundary) {
    return QStringLiteral("multipart/form-data; boundary=") + boundary;
}

} // namespace qslsync
