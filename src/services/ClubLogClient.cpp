/*
 * Uploads an ADIF file to Club Log as a multipart form post. For the rest of the process it
 * remembers which account details got a 403. The upload reads the file first, then builds the
 * trimmed form fields and digests the first three. It checks that digest against a process-wide
 * set, then posts and records any new refusal.
 */
#include "ClubLogClient.h"

#include "HttpClient.h"
#include "Multipart.h"
#include "ServiceAddresses.h"
#include "ServiceSettings.h"
#include "core/Error.h"
#include "core/TextFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <utility>

namespace qslsync {

namespace {

// Compatibility: the account fields lose every character below 33 at either end, blanks and
// control characters alike, as the host logger trims them.
QString trimmedBelow33(const QString& text) {
    // Only characters with codes 0 to 32 are cut, so " a\t" becomes "a" while a non-breaking space
    // stays.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() < 33)
        ++start;
    while (end > start && text.at(end - 1).unicode() < 33)
        --end;
    return text.mid(start, end - start);
}

RefusedClubLogAccounts& refusedAccounts() {
    // A function-local static gives one set, created on first use, that every upload in the
    // process shares.
    static RefusedClubLogAccounts accounts;
    return accounts;
}

QByteArray accountDigest(const QStringList& fields) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Only the first three fields are hashed: e-mail, password and callsign; the API key is left
    // out. A zero byte ends each field so that "ab"+"c" and "a"+"bc" give different digests.
    for (int i = 0; i < 3; ++i) {
        hash.addData(fields.at(i).toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return hash.result();
}

QByteArray readUploadFile(const QString& path) {
    if (path.isEmpty())
        throw Error(QStringLiteral("Cannot open the ADIF file for the Club Log upload: no file "
                                   "was chosen. Nothing was sent."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open the ADIF file \"%1\" for the Club Log upload: %2. "
                                   "Nothing was sent.")
                        .arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // Checked after readAll so that a read error stops the upload instead of sending what was
    // read.
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read the ADIF file \"%1\" for the Club Log upload: %2. "
                                   "Nothing was sent.")
                        .arg(path, file.errorString()));
    return bytes;
}

} // namespace

QStringList ClubLogFormFields(const ClubLogAccount& account, const QString& apiKey) {
    return {QStringLiteral("email=") + trimmedBelow33(account.email),
            QStringLiteral("password=") + trimmedBelow33(account.password),
            QStringLiteral("callsign=") + trimmedBelow33(account.callsign),
            QStringLiteral("api=") + apiKey};
}

ClubLogReply UploadAdifToClubLog(const QString& path, const ClubLogAccount& account,
                                 const ServiceSettings& settings) {
    const QByteArray fileBytes = readUploadFile(path);
    const QStringList fields = ClubLogFormFields(account, settings.clubLogApiKey);
    const QByteArray digest = accountDigest(fields);
    ClubLogReply reply;
    // A held-back reply keeps status 0 and an empty failure text.
    if (refusedAccounts().contains(digest)) {
        reply.heldBack = true;
        return reply;
    }

    const QUrl address = ClubLogUploadAddress(settings);
    const QString boundary = MakeBoundary();
    const HttpAnswer answer = HttpClient(settings).post(
        address, FormUploadBody(boundary, fields, path, fileBytes), MultipartContentType(boundary));
    if (!answer.arrived) {
        reply.failure = answer.failure;
        return reply;
    }
    reply.status = answer.status;
    reply.text = SplitLines(DecodeText(answer.body)).join(QStringLiteral("\r\n"));
    // Only a 403 marks the account; any other status leaves later uploads with it allowed.
    if (reply.status == 403)
        refusedAccounts().insert(digest);
    return reply;
}

RefusedClubLogAccounts SetRefusedClubLogAccounts(RefusedClubLogAccounts accounts) {
    return std::exchange(refusedAccounts(), std::move(accounts));
}

} // namespace qslsync
