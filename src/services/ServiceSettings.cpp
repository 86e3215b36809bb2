#include "ServiceSettings.h"

#include "LotwIni.h"
#include "core/Error.h"

#include <QHostAddress>

namespace qslsync {

namespace {

// A key's text, trimmed and freed of one pair of enclosing double quotes; an empty or missing
// key keeps the default.
QString textOf(const IniEntries& section, const QString& key, const QString& fallback) {
    QString text = IniValue(section, key).value_or(QString()).trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2).trimmed();
    return text.isEmpty() ? fallback : text;
}

} // namespace

ServiceSettings ServiceSettings::load(const QString& iniPath) {
    ServiceSettings result;
    IniEntries section;
    try {
        section = ReadIniSection(iniPath, QStringLiteral("Services"));
    } catch (const Error&) {
        // The window told the user when it read its state from the same file; the built-in
        // addresses serve meanwhile, as for a file without the section.
        return result;
    }
    result.lotw = textOf(section, QStringLiteral("LoTW"), result.lotw);
    result.eqsl = textOf(section, QStringLiteral("eQSL"), result.eqsl);
    result.clubLog = textOf(section, QStringLiteral("ClubLog"), result.clubLog);
    result.clubLogApiKey = textOf(section, QStringLiteral("ClubLogApiKey"), result.clubLogApiKey);
    result.caCertificates =
        textOf(section, QStringLiteral("CACertificates"), result.caCertificates);
    return result;
}

ServiceSettings ServiceSettings::loadDefault() {
    return load(LotwIniPath());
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
