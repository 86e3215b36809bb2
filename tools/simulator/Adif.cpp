/*
 * Small helpers shared by the simulated services: one builds an ADIF field, and one compares login
 * credentials.
 */
#include "Services.h"

namespace simulator {

QByteArray AdifField(const QString& name, const QString& value) {
    // Text after " // " is kept as a trailing remark outside the counted length. For example, "59
    // // ok" under RST_SENT becomes "<RST_SENT:2>59 // ok".
    const qsizetype comment = value.indexOf(QStringLiteral(" // "));
    const QString data = comment < 0 ? value : value.left(comment);
    QString field = QStringLiteral("<%1:%2>%3").arg(name).arg(data.size()).arg(data);
    if (comment >= 0)
        field += value.mid(comment);
    return field.toUtf8();
}

bool SameLogin(const QString& user, const QString& password, const QString& expectedUser,
               const QString& expectedPassword) {
    // The user name matches case-insensitively but the password exactly, and an empty user name
    // never matches.
    return !user.isEmpty() && user.compare(expectedUser, Qt::CaseInsensitive) == 0 &&
           password == expectedPassword;
}

} // namespace simulator
