#pragma once

#include "WorkflowUi.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace qslsync {

// The addresses of the two confirmation downloads. Every query value is percent-encoded, so a
// password holding "&", "+" or "%" reaches the service as typed.

// base + "/lotwuser/lotwreport.adi?login=…&password=…&qso_query=1&qso_qsldetail=yes"
// [+ "&qso_startdate=…&qso_enddate=…"] + "&qso_qslsince=…", dates as yyyy-MM-dd.
QUrl LotwReportAddress(const QUrl& base, const QString& user, const QString& password,
                       const DownloadInputs& inputs);

// base + "/qslcard/DownloadInbox.cfm?Username=…&Password=…"
// [+ "&LimitDateLo=MM/DD/YYYY&LimitDateHi=MM/DD/YYYY"] + "&RcvdSince=yyyyMMdd".
QUrl EqslInboxAddress(const QUrl& base, const QString& user, const QString& password,
                      const DownloadInputs& inputs);

// The path of the inbox file linked from eQSL's answer page: the last line holding the link
// marker gives it, as eQSL writes its links ("../downloadedfiles/x.adi" gives
// "/downloadedfiles/x.adi"). None when no line links, or when the path is not a plain path on
// the eQSL host ending in ".adi".
std::optional<QString> EqslLinkPath(const QStringList& pageLines);
// base + path, for a path that EqslLinkPath accepted.
QUrl EqslFileAddress(const QUrl& base, const QString& path);

} // namespace qslsync
