#include "ServiceSettings.h"

#include "hostlog/AppPaths.h"
#include "hostlog/Error.h"

#include <QHostAddress>
#include <QSettings>

namespace qslsync {

ServiceSettings ServiceSettings::load(const QString& iniPath) {
    ServiceSettings result;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Services"));
    result.lotw = ini.value(QStringLiteral("LoTW"), result.lotw).toString();
    result.eqsl = ini.value(QStringLiteral("eQSL"), result.eqsl).toString();
    result.clubLog = ini.value(QStringLiteral("ClubLog"), result.clubLog).toString();
    result.clubLogApiKey =
        ini.value(QStringLiteral("ClubLogApiKey"), result.clubLogApiKey).toString();
    result.caCertificates =
        ini.value(QStringLiteral("CACertificates"), result.caCertificates).toString();
    return result;
}

ServiceSettings ServiceSettings::loadDefault() {
    return load(ProgramFile(QStringLiteral("lotw.ini")));
}

QUrl ServiceSettings::checkedBase(const QString& address, const QString& settingName) {
    const QUrl url(address, QUrl::StrictMode);
    const auto fail = [&](const QString& why) {
        throw Error(QStringLiteral("The service address \"%1\" (setting %2 in section [Services] "
                                   "of lotw.ini) %3. Correct it or remove it to use the built-in "
                                   "address.")
                        .arg(address, settingName, why));
    };
    if (!url.isValid() || url.host().isEmpty())
        fail(QStringLiteral("is not a valid address"));
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() || !(url.path().isEmpty()))
        fail(QStringLiteral("must be only a scheme, a host and an optional port"));
    const bool loopback =
        url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
    if (url.scheme() == QLatin1String("http") && !loopback)
        fail(QStringLiteral("must use https"));
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        fail(QStringLiteral("must use https"));
    return url;
}

} // namespace qslsync
