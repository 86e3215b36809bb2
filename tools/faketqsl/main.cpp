// faketqsl: stands in for TrustedQSL's signer where no callsign certificate exists.
//
//   faketqsl -d -l <station location> <file.adi> -x
//
// It checks the location against TrustedQSL's station file ($TQSLDIR/station_data, else
// ~/.tqsl/station_data), writes <file>.tq8 beside the input as a gzip file holding the ADIF
// text, prints "Final Status: <text>(<code>)" on stderr and exits with TrustedQSL's codes.
// Environment, for tests and demonstrations:
//   FAKETQSL_EXIT=<code>      end with that code; the signed file is written only for 0 and 9
//   FAKETQSL_NOWRITE=1        write no signed file, whatever the code
//   FAKETQSL_SLEEP_MS=<n>     take that long before signing
//   FAKETQSL_ARGS_FILE=<path> append the arguments there, one a line, and a blank line

#include "hostlog/HostConfigLoader.h"
#include "services/TrustedQsl.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <zlib.h>

using namespace qslsync;

namespace {

enum ExitCode {
    Success = 0,
    InputFileError = 6,
    OutputFileError = 7,
    SomeLeftOut = 9,
    CommandSyntaxError = 10,
};

int finish(int code) {
    std::fprintf(stderr, "Final Status: %s(%d)\n", qPrintable(TrustedQslExitMeaning(code)), code);
    return code;
}

void recordArguments(const QStringList& arguments) {
    const QString path = qEnvironmentVariable("FAKETQSL_ARGS_FILE");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write((arguments.join(QLatin1Char('\n')) + QStringLiteral("\n\n")).toUtf8());
}

struct CommandLine {
    QString location;
    QString input;
    bool batch = false;
};

bool parse(const QStringList& arguments, CommandLine& line) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("-d"))
            continue;
        if (argument == QLatin1String("-x"))
            line.batch = true;
        else if (argument == QLatin1String("-l") && i + 1 < arguments.size())
            line.location = arguments.at(++i);
        else if (argument.startsWith(QLatin1Char('-')) || !line.input.isEmpty())
            return false;
        else
            line.input = argument;
    }
    return line.batch && !line.location.isEmpty() && !line.input.isEmpty();
}

bool knownLocation(const QString& location) {
    for (const QString& name : ReadStationLocations(StationDataFile()))
        if (name.compare(location, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A gzip file, as TrustedQSL writes its signed files.
bool writeGzip(const QString& path, const QByteArray& content) {
    gzFile file = gzopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    const bool written =
        gzwrite(file, content.constData(), unsigned(content.size())) == int(content.size());
    return gzclose(file) == Z_OK && written;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    recordArguments(arguments);

    CommandLine line;
    if (!parse(arguments, line)) {
        std::fprintf(stderr, "Usage: faketqsl -d -l <station location> <file.adi> -x\n");
        return finish(CommandSyntaxError);
    }
    if (!knownLocation(line.location)) {
        std::fprintf(stderr, "Station Location '%s' not found\n", qPrintable(line.location));
        return finish(CommandSyntaxError);
    }
    QFile input(line.input);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Unable to open input file %s\n", qPrintable(line.input));
        return finish(InputFileError);
    }
    const QByteArray adif = input.readAll();

    QThread::msleep(qEnvironmentVariableIntValue("FAKETQSL_SLEEP_MS"));
    bool exitGiven = false;
    const int exitCode = qEnvironmentVariableIntValue("FAKETQSL_EXIT", &exitGiven);
    const int code = exitGiven ? exitCode : Success;
    const bool writes = (code == Success || code == SomeLeftOut) &&
                        qEnvironmentVariableIntValue("FAKETQSL_NOWRITE") == 0;
    if (writes) {
        const QByteArray signedContent =
            "<TQSL_IDENT:37>faketqsl stand-in, not signed by ARRL\n" + adif;
        const QString output = SignedFilePath(QFileInfo(line.input).absoluteFilePath());
        if (!writeGzip(output, signedContent)) {
            std::fprintf(stderr, "Unable to open output file %s\n", qPrintable(output));
            return finish(OutputFileError);
        }
        std::fprintf(stderr, "Wrote %s\n", qPrintable(output));
    }
    return finish(code);
}
