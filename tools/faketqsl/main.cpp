// faketqsl: stands in for TrustedQSL's signer where no callsign certificate exists.
//
//   faketqsl -d -l <station location> <file.adi> -x
//
// It checks the location against TrustedQSL's station file ($TQSLDIR/station_data, else
// ~/.tqsl/station_data), writes <file>.tq8 beside the input as TrustedQSL lays out its signed
// files (gzip of tag-form text: a certificate and a station record, then one "tCONTACT" record
// per signed QSO, with the mode as LoTW names it and a stand-in signature), prints
// "Final Status: <text>(<code>)" on stderr and exits with TrustedQSL's codes.
// Environment, for tests and demonstrations:
//   FAKETQSL_LEAVE_OUT=<calls> leave out the QSOs of these calls (comma-separated, "*" for all)
//                             as duplicates: 9 when some are left out, 8 and no signed file
//                             when all are
//   FAKETQSL_EXIT=<code>      end with that code; the signed file is written only for 0 and 9
//   FAKETQSL_NOWRITE=1        write no signed file, whatever the code
//   FAKETQSL_SLEEP_MS=<n>     take that long before signing
//   FAKETQSL_ARGS_FILE=<path> append the arguments there, one a line, and a blank line

#include "adif/TagRecords.h"
#include "services/TrustedQsl.h"

#include <QCoreApplication>
#include <QDate>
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
    NoneSigned = 8,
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

// "<NAME:length>value" and a line break.
QByteArray tagField(const char* name, const QByteArray& value) {
    return '<' + QByteArray(name) + ':' + QByteArray::number(value.size()) + '>' + value + '\n';
}

// A QSO of the input as TrustedQSL writes it into the signed file: a submode is the mode LoTW
// knows it by, the date and time in its own forms.
QByteArray contactRecord(const TagRecord& qso) {
    const QString mode = qso.value(QStringLiteral("SUBMODE"), qso.value(QStringLiteral("MODE")));
    const QDate date = QDate::fromString(qso.value(QStringLiteral("QSO_DATE")), "yyyyMMdd");
    const QString timeOn = qso.value(QStringLiteral("TIME_ON"));
    const QByteArray time = (timeOn.left(2) + ':' + timeOn.mid(2, 2) + ":00Z").toLatin1();
    const QByteArray call = qso.value(QStringLiteral("CALL")).toUpper().toLatin1();
    const QByteArray band = qso.value(QStringLiteral("BAND")).toUpper().toLatin1();
    return tagField("Rec_Type", "tCONTACT") + tagField("STATION_UID", "1") +
           tagField("CALL", call) + tagField("BAND", band) +
           tagField("MODE", mode.toUpper().toLatin1()) +
           tagField("QSO_DATE", date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1()) +
           tagField("QSO_TIME", time) +
           tagField("SIGN_LOTW_V2.0:64:6", QByteArray(60, 'S').toBase64()) +
           tagField("SIGNDATA", band + mode.toLatin1() + call + time) + "<eor>\n\n";
}

QByteArray signedText(const QList<TagRecord>& qsos) {
    QByteArray text = "<TQSL_IDENT:37>faketqsl stand-in, not signed by ARRL\n\n";
    text += tagField("Rec_Type", "tCERT") + tagField("CERT_UID", "1") + "<eor>\n\n";
    text += tagField("Rec_Type", "tSTATION") + tagField("STATION_UID", "1") +
            tagField("CERT_UID", "1") + tagField("CALL", "N0CALL") + "<eor>\n\n";
    for (const TagRecord& qso : qsos)
        text += contactRecord(qso);
    return text;
}

// Whether FAKETQSL_LEAVE_OUT names the QSO's call.
bool leftOut(const TagRecord& qso) {
    const QStringList calls = qEnvironmentVariable("FAKETQSL_LEAVE_OUT").split(QLatin1Char(','));
    const QString call = qso.value(QStringLiteral("CALL"));
    return calls.contains(QStringLiteral("*")) || calls.contains(call, Qt::CaseInsensitive);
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
    QList<TagRecord> qsos;
    int left = 0;
    for (const TagRecord& record : ReadTagRecords(input.readAll())) {
        if (!record.contains(QStringLiteral("CALL")))
            continue;
        if (leftOut(record)) {
            ++left;
            std::fprintf(stderr, "Duplicate QSO suppressed: %s %s %s %s %s\n",
                         qPrintable(record.value(QStringLiteral("CALL"))),
                         qPrintable(record.value(QStringLiteral("BAND"))),
                         qPrintable(record.value(QStringLiteral("MODE"))),
                         qPrintable(record.value(QStringLiteral("QSO_DATE"))),
                         qPrintable(record.value(QStringLiteral("TIME_ON"))));
            continue;
        }
        qsos.append(record);
    }

    QThread::msleep(qEnvironmentVariableIntValue("FAKETQSL_SLEEP_MS"));
    bool exitGiven = false;
    const int exitCode = qEnvironmentVariableIntValue("FAKETQSL_EXIT", &exitGiven);
    const int code = exitGiven        ? exitCode
                     : qsos.isEmpty() ? NoneSigned
                     : left > 0       ? SomeLeftOut
                                      : Success;
    const bool writes = (code == Success || code == SomeLeftOut) &&
                        qEnvironmentVariableIntValue("FAKETQSL_NOWRITE") == 0;
    if (writes) {
        const QString output = SignedFilePath(QFileInfo(line.input).absoluteFilePath());
        if (!writeGzip(output, signedText(qsos))) {
            std::fprintf(stderr, "Unable to open output file %s\n", qPrintable(output));
            return finish(OutputFileError);
        }
        std::fprintf(stderr, "Wrote %s\n", qPrintable(output));
    }
    return finish(code);
}
