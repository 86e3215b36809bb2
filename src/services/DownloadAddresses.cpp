#include "DownloadAddresses.h"

namespace qslsync {

namespace {

QString encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Joins already encoded "name=value" pairs onto the base and a path.
QUrl withQuery(const QUrl& base, const QString& path, const QStringList& pairs) {
    QUrl url = base;
    url.setPath(path);
    url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QString pair(const char* name, const QString& value) {
    return QLatin1String(name) + QLatin1Char('=') + encoded(value);
}

// A leading "/" without "//" leaves no room for a scheme or another host.
bool isPlainPathOnHost(const QString& path) {
    return path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1String("//")) &&
           !path.contains(QLatin1Char('@')) && !path.contains(QLatin1Char('\\')) &&
           path.endsWith(QLatin1String(".adi"));
}

} // namespace

QUrl LotwReportAddress(const QUrl& base, const QString& user, const QString& password,
                       const DownloadInputs& inputs) {
    const QString isoDate = QStringLiteral("yyyy-MM-dd");
    QStringList pairs{pair("login", user), pair("password", password),
                      QStringLiteral("qso_query=1"), QStringLiteral("qso_qsldetail=yes")};
    if (inputs.interval) {
        pairs << pair("qso_startdate", inputs.intervalStart.toString(isoDate))
              << pair("qso_enddate", inputs.intervalEnd.toString(isoDate));
    }
    pairs << pair("qso_qslsince", inputs.since.toString(isoDate));
    return withQuery(base, QStringLiteral("/lotwuser/lotwreport.adi"), pairs);
}

QUrl EqslInboxAddress(const QUrl& base, const QString& user, const QString& password,
                      const DownloadInputs& inputs) {
    // eQSL reads the QSO date limits only in its US form.
    const QString usDate = QStringLiteral("MM/dd/yyyy");
    QStringList pairs{pair("Username", user), pair("Password", password)};
    if (inputs.interval) {
        pairs << pair("LimitDateLo", inputs.intervalStart.toString(usDate))
              << pair("LimitDateHi", inputs.intervalEnd.toString(usDate));
    }
    pairs << pair("RcvdSince", inputs.since.toString(QStringLiteral("yyyyMMdd")));
    return withQuery(base, QStringLiteral("/qslcard/DownloadInbox.cfm"), pairs);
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
        const qsizetype extension = text.indexOf(QLatin1String(".adi"));
        if (extension >= 0)
            text.truncate(extension + 4);
        path = text;
    }
    if (path && !isPlainPathOnHost(*path))
        return std::nullopt;
    return path;
}

QUrl EqslFileAddress(const QUrl& base, const QString& path) {
    QUrl url = base;
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

} // namespace qslsync
