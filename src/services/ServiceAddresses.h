#pragma once

#include "WorkflowUi.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace qslsync {

struct ServiceSettings;

// Every address the program reaches, built on the service's base address from the settings,
// which is checked first (Error naming the setting when it is malformed). Every query value is
// percent-encoded, "+" and blanks included, so a user name or password holding "&", "+", "#" or
// "%" reaches the service as typed.

// The LoTW report: base + "/lotwuser/lotwreport.adi?login=…&password=…&qso_query=1&
// qso_qsldetail=yes" [+ "&qso_startdate=…&qso_enddate=…"] + "&qso_qslsince=…", dates as
// yyyy-MM-dd.
QUrl LotwReportAddress(const ServiceSettings& services, const QString& user,
                       const QString& password, const DownloadInputs& inputs);
// The QSOs LoTW received (processed) since a moment: base + "/lotwuser/lotwreport.adi?login=…&
// password=…&qso_query=1&qso_qsl=no&qso_qsorxsince=yyyy-MM-dd hh:mm:ss", the moment in UTC.
QUrl LotwReceivedAddress(const ServiceSettings& services, const QString& user,
                         const QString& password, const QDateTime& sinceUtc);
// The LoTW upload: base + "/lotwuser/upload?login=…&password=…".
QUrl LotwUploadAddress(const ServiceSettings& services, const QString& user,
                       const QString& password);
// The LoTW login page in the browser: base + "/lotwuser/default?login=…&password=…".
QUrl LotwLoginPage(const ServiceSettings& services, const QString& user, const QString& password);

// The eQSL inbox page: base + "/qslcard/DownloadInbox.cfm?Username=…&Password=…"
// [+ "&LimitDateLo=MM/DD/YYYY&LimitDateHi=MM/DD/YYYY"] + "&RcvdSince=yyyyMMdd".
QUrl EqslInboxAddress(const ServiceSettings& services, const QString& user, const QString& password,
                      const DownloadInputs& inputs);
// The path of the inbox file linked from eQSL's answer page: the last line holding the link
// marker gives it, as eQSL writes its links ("../downloadedfiles/x.adi" gives
// "/downloadedfiles/x.adi"). None when no line links, or when the path is not a plain path on
// the eQSL host ending in ".adi".
std::optional<QString> EqslLinkPath(const QStringList& pageLines);
// base + path, for a path that EqslLinkPath accepted.
QUrl EqslFileAddress(const ServiceSettings& services, const QString& path);
// The eQSL login page in the browser: base + "/qslcard/LoginFinish.cfm?Callsign=…&
// EnteredPassword=…".
QUrl EqslLoginPage(const ServiceSettings& services, const QString& user, const QString& password);

// The Club Log upload: base + "/putlogs.php".
QUrl ClubLogUploadAddress(const ServiceSettings& services);

} // namespace qslsync
