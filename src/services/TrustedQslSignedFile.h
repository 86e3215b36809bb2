#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace qslsync {

// What TrustedQSL signed: the QSOs of its signed file, set against those exported for it.

// A QSO as it goes to TrustedQSL and comes back signed: what LoTW knows it by.
struct QsoIdentity {
    QString call;
    QString band;
    QString mode;
    QString submode;
    QDate date;
    QString minute; // "hhmm"
};

// The QSOs of an ADIF file as exported for signing, in file order.
QList<QsoIdentity> ReadExportedQsos(QByteArrayView adif);
// The QSOs of a signed file: gzip of tag-form text, one record "<Rec_Type:8>tCONTACT" per QSO
// with CALL, BAND, MODE, QSO_DATE ("yyyy-MM-dd") and QSO_TIME ("hh:mm:ssZ"). Throws Error when
// the file cannot be unpacked.
QList<QsoIdentity> ReadSignedQsos(const QByteArray& signedFile);
// For each exported QSO, whether the signed file holds it: the same call, date, time to the
// minute and band (TrustedQSL may write the mode as LoTW names it); where several exported QSOs
// fit one signed QSO, the one with its mode goes first. Each signed QSO stands for one.
QList<bool> SignedAmong(const QList<QsoIdentity>& exported, const QList<QsoIdentity>& signedQsos);
// "K1ABC 2024-03-15 12:00 20M FT8", to list a QSO to the user.
QString QsoText(const QsoIdentity& qso);

} // namespace qslsync
