#include "TrustedQsl.h"

#include <QDir>
#include <QFileInfo>
#include <array>

namespace qslsync {

QStringList TrustedQslArguments(const QString& location, const QString& adifPath) {
    return {QStringLiteral("-d"), QStringLiteral("-l"), location,
            QDir::toNativeSeparators(adifPath), QStringLiteral("-x")};
}

QString SignedFilePath(const QString& adifPath) {
    const QFileInfo adif(adifPath);
    const QString name = adif.suffix().isEmpty() ? adif.fileName() : adif.completeBaseName();
    return adif.dir().filePath(name + QStringLiteral(".tq8"));
}

QString TrustedQslExitMeaning(int exitCode) {
    static const std::array<const char*, 14> meanings{{
        "success",
        "cancelled",
        "rejected by LoTW",
        "unexpected answer from the LoTW server",
        "TrustedQSL error, for example no valid callsign certificate",
        "TrustedQSL library error",
        "the input file cannot be opened",
        "the output file cannot be opened",
        "no QSOs were signed: signing was aborted (for example for lack of a valid callsign "
        "certificate), or every QSO was a duplicate or out of the date range",
        "some QSOs were left out as duplicates or out of the date range",
        "command syntax error or unknown station location",
        "LoTW cannot be reached",
        "unknown error",
        "the duplicates database is locked",
    }};
    if (exitCode < 0 || exitCode >= int(meanings.size()))
        return QStringLiteral("unknown exit status");
    return QString::fromLatin1(meanings[exitCode]);
}

} // namespace qslsync
