#pragma once

#include "WorkflowUi.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace qslsync {

struct ServiceSettings;

struct ClubLogReply {
    // The HTTP status; 0 when no response arrived or nothing was sent.
    int status = 0;
    // The response body as lines joined by CR LF.
    QString text;
    // Nothing was sent: Club Log refused these account details earlier in this run.
    bool heldBack = false;
    // Why no response arrived (status 0 after a request was sent), for messages.
    QString failure;
};

// The form fields of a Club Log upload, in Club Log's order: e-mail, password and callsign, each
// without characters below 33 at either end, then the application key.
QStringList ClubLogFormFields(const ClubLogAccount& account, const QString& apiKey);

// Posts the ADIF file with the account to Club Log's putlogs.php; the file part is named by the
// path's last component. Throws Error naming the file when it cannot be read, before anything is
// sent. Club Log blocks the address of a client that keeps sending refused uploads, so after a
// 403 no further upload with the same e-mail, password and callsign is sent in this run: the
// reply then says heldBack.
ClubLogReply UploadAdifToClubLog(const QString& path, const ClubLogAccount& account,
                                 const ServiceSettings& settings);

// The account details Club Log refused in this run, each by a digest so that no password is kept
// for it. Tests start each case with none; returns those replaced.
using RefusedClubLogAccounts = QSet<QByteArray>;
RefusedClubLogAccounts SetRefusedClubLogAccounts(RefusedClubLogAccounts accounts);

} // namespace qslsync
