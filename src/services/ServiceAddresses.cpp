/*
 * Builds each service address from a base checked by ServiceSettings::checkedBase, a fixed path
 * and a query of name=value pairs, and extracts the eQSL inbox file path from its answer page.
 * pair percent-encodes each value, and withQuery joins the encoded pairs with & and sets them as
 * the query. EqslLinkPath and EqslFileAddress work together: a path is returned only when it
 * passes isPlainPathOnHost, and the file address then puts it on the eQSL base.
 */
#include "ServiceAddresses.h"

#include "ServiceSettings.h"

namespace qslsync {

namespace {

QUrl lotwBase(const ServiceSettings& services) {
    // checkedBase throws Error naming the setting when the base is malformed, so each builder
    // below throws rather than return a bad address.
    return ServiceSettings::checkedBase(services.lotw, QStringLiteral("LoTW"));
}

QUrl eqslBase(const ServiceSettings& services) {
    return ServiceSettings::checkedBase(services.eqsl, QStringLiteral("eQSL"));
}

QString pair(const char* name, const QString& value) {
    // toPercentEncoding without exclusions encodes everything but unreserved characters, so a&b c
    // becomes a%26b%20c.
    return QLatin1String(name) + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The base with a path and already encoded "name=value" pairs.
QUrl withQuery(const QUrl& base, const QString& path, const QStringList& pairs) {
    QUrl url = base;
    // setPath replaces the base's path, which checkedBase only allows to be empty.
    url.setPath(path);
    url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

// A leading "/" without "//" leaves no room for a scheme or another host.
bool isPlainPathOnHost(const QString& path) {
    // /downloadedfiles/x.adi passes; //host/x.adi, /a@b/x.adi, /a\x.adi and /x.txt all fail.
    return path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1String("//")) &&
           !path.contains(QLatin1Char('@')) && !path.contains(QLatin1Char('\\')) &&
           path.endsWith(QLatin1String(".adi"));
}

} // namespace

QUrl LotwReportAddress(const ServiceSettings& services, const QString& user,
                       const QString& password, const DownloadInputs& inputs) {
    const QString isoDate = QStringLiteral("yyyy-MM-dd");
    QStringList pairs{pair("login", user), pair("password", password),
                      QStringLiteral("qso_query=1"), QStringLiteral("qso_qsldetail=yes")};
    // Start and end are sent only for an interval download; qso_qslsince is sent in every case.
    if (inputs.interval) {
        pairs << pair("qso_startdate", inputs.intervalStart.toString(isoDate))
              << pair("qso_enddate", inputs.intervalEnd.toString(isoDate));
    }
    pairs << pair("qso_qslsince", inputs.since.toString(isoDate));
    return withQuery(lotwBase(services), QStringLiteral("/lotwuser/lotwreport.adi"), pairs);
}

QUrl LotwReceivedAddress(const ServiceSettings& services, const QString& user,
                         const QString& password, const QDateTime& sinceUtc) {
    // The moment is converted to UTC first, so 14:00 local at UTC+2 is sent as 12:00.
    return withQuery(
        lotwBase(services), QStringLiteral("/lotwuser/lotwreport.adi"),
        {pair("login", user), pair("password", password), QStringLiteral("qso_query=1"),
         QStringLiteral("qso_qsl=no"),
         pair("qso_qsorxsince", sinceUtc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))});
}

QUrl LotwUploadAddress(const ServiceSettings& services, const QString& user,
                       const QString& password) {
    return withQuery(lotwBase(services), QStringLiteral("/lotwuser/upload"),
                     {pair("login", user), pair("password", password)});
}

QUrl LotwLoginPage(const ServiceSettings& services, const QString& user, const QString& password) {
    return withQuery(lotwBase(services), QStringLiteral("/lotwuser/default"),
                     {pair("login", user), pair("password", password)});
}

QUrl EqslInboxAddress(const ServiceSettings& services, const QString& user, const QString& password,
                      const DownloadInputs& inputs) {
    // eQSL reads the QSO date limits only in its US form.
    const QString usDate = QStringLiteral("MM/dd/yyyy");
    QStringList pairs{pair("Username", user), pair("Password", password)};
    if (inputs.interval) {
        pairs << pair("LimitDateLo", inputs.intervalStart.toString(usDate))
              << pair("LimitDateHi", inputs.intervalEnd.toString(usDate));
    }
    // RcvdSince is written as yyyyMMdd, unlike the US-form limits above.
    pairs << pair("RcvdSince", inputs.since.toString(QStringLiteral("yyyyMMdd")));
    return withQuery(eqslBase(services), QStringLiteral("/qslcard/DownloadInbox.cfm"), pairs);
}

std::optional<QString> EqslLinkPath(const QStringList& pageLines) {
    const QString linkMarker = QStringLiteral(".adi\">");
    const QString referenceMarker = QStringLiteral("HREF=\"");
    std::optional<QString> path;
    for (const QString& line : pageLines) {
        if (!line.contains(linkMarker))
            continue;
        // Compatibility: the text starts two characters after the reference marker, which turns
        // eQSL's "../downloadedfiles/x.adi" into "/downloadedfiles/x.adi"; a line without the
        // marker gives its text from the eighth character on. The last linking line wins.
        const qsizetype marker = line.indexOf(referenceMarker);
        QString text = line.mid(marker + referenceMarker.size() + 2);
        // Whatever follows the first .adi, such as the closing quote and the link text, is cut off
        // while the extension is kept.
        const qsizetype extension = text.indexOf(QLatin1String(".adi"));
        if (extension >= 0)
            text.truncate(extension + 4);
        path = text;
    }
    // Only the last linking line's path is checked; if it fails, the result is none even when an
    // earlier line held an acceptable path.
    if (path && !isPlainPathOnHost(*path))
        return std::nullopt;
    return path;
}

QUrl EqslFileAddress(const ServiceSettings& services, const QString& path) {
    QUrl url = eqslBase(services);
    // The path was already limited by isPlainPathOnHost before it reaches this call.
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

QUrl EqslLoginPage(const ServiceSettings& services, const QString& user, const QString& password) {
    return withQuery(eqslBase(services), QStringLiteral("/qslcard/LoginFinish.cfm"),
                     {pair("Callsign", user), pair("EnteredPassword", password)});
}

QUrl ClubLogUploadAddress(const ServiceSettings& services) {
    // Only a path is set; this address carries no credentials or query.
    QUrl address = ServiceSettings::checkedBase(services.clubLog, QStringLiteral("ClubLog"));
    address.setPath(QStringLiteral("/putlogs.php"));
    return address;
}

} // namespace qslsync
