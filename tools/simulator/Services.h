#pragma once

#include "Reply.h"
#include "ServiceRequest.h"

#include <QDateTime>
#include <QJsonObject>

namespace simulator {

// "<NAME:length>value"; a value may carry a " // comment" tail, which goes after the value,
// outside the declared length, as LoTW writes it.
QByteArray AdifField(const QString& name, const QString& value);
// Case-insensitive comparison of accounts' user names, exact comparison of passwords.
bool SameLogin(const QString& user, const QString& password, const QString& expectedUser,
               const QString& expectedPassword);

// GET /lotwuser/lotwreport.adi: the configured records and the `received` QSOs of uploads
// (records with APP_LoTW_RXQSO and QSL_RCVD N).
Reply LotwReport(const ServiceRequest& request, const QJsonObject& lotw,
                 const QList<QJsonObject>& received, const QDateTime& nowUtc);
// POST /lotwuser/upload (login in the query) and /lotw/upload (TrustedQSL's way, no login);
// fills `acceptedFile` with the uploaded file when it is accepted.
Reply LotwUpload(const ServiceRequest& request, const QJsonObject& lotw, bool checkLogin,
                 QByteArray* acceptedFile);

// The inbox file the eQSL page links to.
struct EqslDownload {
    QString name;
    QByteArray bytes;
};
// GET /qslcard/DownloadInBox.cfm; fills `download` when the page links a file.
Reply EqslInbox(const ServiceRequest& request, const QJsonObject& eqsl, const QDateTime& nowUtc,
                int serial, EqslDownload* download);

// POST /putlogs.php
Reply ClubLogUpload(const ServiceRequest& request, const QJsonObject& clubLog);

} // namespace simulator
