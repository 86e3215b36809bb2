#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qslsync {

// TrustedQSL's command line for signing an ADIF file in batch mode: no date dialog, the station
// location by name, the input file, exit when done. Each value is one argument, never parsed by
// a shell, so blanks and quotes in the location or the path reach TrustedQSL as they are.
QStringList TrustedQslArguments(const QString& location, const QString& adifPath);

// The signed file TrustedQSL writes beside its input: the same name with ".tq8" in place of the
// extension.
QString SignedFilePath(const QString& adifPath);

// What TrustedQSL's exit status means, for messages ("unknown exit status" beyond its table).
QString TrustedQslExitMeaning(int exitCode);
// The exit statuses after which TrustedQSL has written a signed file to upload: all QSOs signed,
// or some left out (uploaded before, or outside the certificate's dates).
constexpr int TrustedQslSuccess = 0;
constexpr int TrustedQslSomeLeftOut = 9;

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

// TrustedQSL's own words: the last lines of what it printed (its last line reads
// "Final Status: <text>(<code>)"), without blank lines.
QString TrustedQslWords(const QByteArray& output);

} // namespace qslsync
