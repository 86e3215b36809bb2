#include "LoginPages.h"

#include "hostlog/HostConfig.h"
#include "services/ServiceSettings.h"

namespace qslsync {

namespace {

// Every character but the unreserved ones is encoded, "+" and blanks included, so a server that
// reads "+" as a blank still gets the value as typed.
QUrl loginPage(const QString& base, const QString& settingName, const QString& path,
               const QString& userKey, const QString& user, const QString& passwordKey,
               const QString& password) {
    QUrl url = ServiceSettings::checkedBase(base, settingName);
    url.setPath(path);
    const QByteArray query = userKey.toLatin1() + '=' + QUrl::toPercentEncoding(user) + '&' +
                             passwordKey.toLatin1() + '=' + QUrl::toPercentEncoding(password);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

} // namespace

QUrl LotwLoginPage(const ServiceSettings& services, const HostConfig& config) {
    return loginPage(services.lotw, QStringLiteral("LoTW"), QStringLiteral("/lotwuser/default"),
                     QStringLiteral("login"), config.log.lotwUser, QStringLiteral("password"),
                     config.log.lotwPassword);
}

QUrl EqslLoginPage(const ServiceSettings& services, const HostConfig& config) {
    return loginPage(services.eqsl, QStringLiteral("eQSL"),
                     QStringLiteral("/qslcard/LoginFinish.cfm"), QStringLiteral("Callsign"),
                     config.log.eqslUser, QStringLiteral("EnteredPassword"),
                     config.log.eqslPassword);
}

} // namespace qslsync
