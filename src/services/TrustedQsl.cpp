/*
 * Locates TrustedQSL's station file and reads its location names, builds its signing command line
 * and signed-file name, translates its exit codes, and runs it. SignWithTrustedQsl ties these
 * together: it runs the program with TrustedQslArguments, waits for it, and keeps its exit code
 * and the last non-blank lines it printed.
 */
#include "TrustedQsl.h"

#include "core/RunAndWait.h"
#include "core/TextFiles.h"
#include "hostlog/SpecialFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace qslsync {

namespace {

constexpr int wordsShown = 20;

} // namespace

QString StationDataFile() {
    // TQSLDIR overrides the platform default even on Windows; an empty value counts as unset.
    const QString tqslDir = qEnvironmentVariable("TQSLDIR");
    if (!tqslDir.isEmpty())
        return QDir(tqslDir).filePath(QStringLiteral("station_data"));
#ifdef Q_OS_WIN
    return SpecialFolderPath(csidlAppData) + QStringLiteral("/TrustedQSL/station_data");
#else
    return QDir::home().filePath(QStringLiteral(".tqsl/station_data"));
#endif
}

QStringList ReadStationLocations(const QString& path) {
    QStringList locations;
    if (!QFileInfo::exists(path))
        return locations;
    // The lazy .*? stops at the first closing quote and bracket, so <StationData name="Home QTH">
    // yields Home QTH; the static pattern is built once.
    static const QRegularExpression station(QStringLiteral("(StationData name=\")(.*?)(\">)"));
    for (const QString& rawLine : ReadTextLines(path)) {
        const QString line = rawLine.trimmed();
        // This quick contains test skips most lines before the pattern runs.
        if (!line.contains(QLatin1String("StationData")))
            continue;
        const QRegularExpressionMatch match = station.match(line);
        if (match.hasMatch())
            locations.append(match.captured(2));
    }
    return locations;
}

QStringList TrustedQslArguments(const QString& location, const QString& adifPath) {
    return {QStringLiteral("-d"), QStringLiteral("-l"), location,
            QDir::toNativeSeparators(adifPath), QStringLiteral("-x")};
}

QString SignedFilePath(const QString& adifPath) {
    const QFileInfo adif(adifPath);
    // completeBaseName keeps inner dots, so log.a.adi gives log.a.tq8; a name without a suffix,
    // such as log, gives log.tq8.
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
    // The exit code is the table index, so a code below 0 or above 13 falls outside it.
    if (exitCode < 0 || exitCode >= int(meanings.size()))
        return QStringLiteral("unknown exit status");
    return QString::fromLatin1(meanings[exitCode]);
}

QString TrustedQslWords(const QByteArray& output) {
    QStringList lines;
    for (const QString& line : SplitLines(DecodeText(output))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines.mid(std::max<qsizetype>(0, lines.size() - wordsShown)).join(QLatin1Char('\n'));
}

TrustedQslRun SignWithTrustedQsl(const QString& program, const QString& location,
                                 const QString& adifPath) {
    const ProgramRun run =
        RunAndWait(program, TrustedQslArguments(location, adifPath), ProgramOutput::Collected);
    // The exit code is passed on as RunAndWait reports it, and the words are derived from the
    // collected output.
    return {run.started, run.exitCode, TrustedQslWords(run.output)};
}

} // namespace qslsync
