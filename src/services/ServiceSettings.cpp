#include "ServiceSettings.h"

#include "hostlog/AppPaths.h"
#include "hostlog/Error.h"

#include <QHostAddress>
#include <QSettings>

namespace qslsync {

namespace {

// A key's text; an empty or missing key keeps the default. Qt reads an unquoted comma as a
// list separator, which would empty a value such as a path holding a comma: the pieces are
// joined again.
QString textOf(const QSettings& ini, const QString& key, const QString& fallback) {
    const QVariant value = ini.value(key);
    const QString text = value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    return text.trimmed().isEmpty() ? fallback : text.trimmed();
}

} // namespace

ServiceSettings ServiceSettings::load(const QString& iniPath) {
    ServiceSettings result;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Services"));
    result.lotw = textOf(ini, QStringLiteral("LoTW"), result.lotw);
    result.eqsl = textOf(ini, QStringLiteral("eQSL"), result.eqsl);
    result.clubLog = textOf(ini, QStringLiteral("ClubLog"), result.clubLog);
    result.clubLogApiKey = textOf(ini, QStringLiteral("ClubLogApiKey"), result.clubLogApiKey);
    result.caCertificates = textOf(ini, QStringLiteral("CACertificates"), result.caCertificates);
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
