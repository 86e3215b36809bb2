/*
 * Imitates Club Log's upload endpoint. It checks a multipart request against the configured
 * account and answers in plain text, with 403 on the first failed check and an acceptance message
 * otherwise.
 */
#include "Services.h"

namespace simulator {

namespace {

Reply denied(const QString& text) {
    Reply reply;
    reply.status = 403;
    reply.contentType = "text/plain";
    reply.body = text.toUtf8();
    return reply;
}

} // namespace

Reply ClubLogUpload(const ServiceRequest& request, const QJsonObject& clubLog) {
    // Every required part must be present before any value is compared; the first one missing is
    // named in the reply.
    for (const char* name : {"email", "password", "callsign", "api", "file"})
        if (!FindPart(request.parts, name))
            return denied(
                QStringLiteral("Upload denied - missing field %1").arg(QLatin1String(name)));
    const auto text = [&](const char* name) {
        return QString::fromUtf8(FindPart(request.parts, name)->data);
    };
    // The API key is checked before the login, so a wrong key hides whether the email and password
    // were right.
    if (text("api") != clubLog["apiKey"].toString())
        return denied(QStringLiteral("Access to this form requires a valid API key"));
    if (!SameLogin(text("email"), text("password"), clubLog["email"].toString(),
                   clubLog["password"].toString()))
        return denied(QStringLiteral("Login rejected - invalid email or application password"));
    if (text("callsign").compare(clubLog["callsign"].toString(), Qt::CaseInsensitive) != 0)
        return denied(QStringLiteral("Upload denied - callsign not configured for your account"));
    // Status is left at Reply's default, which is the accepted case.
    Reply reply;
    reply.contentType = "text/plain";
    reply.body = "Log upload accepted - processing will start shortly";
    return reply;
}

} // namespace simulator
