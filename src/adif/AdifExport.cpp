/*
 * Writes the unsent QSOs of an open result set to a new ADIF file, one record line per row.
 * ExportUnsentQsos creates the file unbuffered and writes a fixed header. For each row it builds a
 * line through recordLine, which draws on timeOnField, a BandFields cache kept for the whole loop,
 * NormaliseFrequency and modeFields. It then writes the line, keeps the row's key, reports
 * progress and handles pending events before moving on. A failure while building a line is
 * rethrown naming the QSO; a failed write names the QSO, or nothing for the header.
 */
#include "AdifExport.h"

#include "AdifBandEdges.h"
#include "Bands.h"
#include "SubmodeList.h"

#include "core/Clock.h"
#include "core/Error.h"
#include "core/EventPump.h"
#include "core/TextFiles.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/StoredValues.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <optional>

namespace qslsync {

namespace {

using namespace Qt::Literals::StringLiterals;

// Compatibility: the file's header names the host logger, version 3.31-61, as the program that
// made it, with its home page ending header line 3.
const QString hostLoggerHomePage = QStringLiteral("https://www.morvexlog.com");

const QString folderName = QStringLiteral("LoTW Logs");

// Appends "<TAG:length>value" to line.
void appendField(QString& line, QLatin1StringView tag, QStringView value) {
    // For the tag "CALL" and the value "K1ABC" this gives "<CALL:5>K1ABC". The length counts the
    // UTF-16 units of the value before it is encoded for the file.
    line.append(QLatin1Char('<')).append(tag).append(QLatin1Char(':'));
    line.append(QString::number(value.size())).append(QLatin1Char('>')).append(value);
}

QString field(QLatin1StringView tag, QStringView value) {
    QString text;
    appendField(text, tag, value);
    return text;
}

// QSOTime as the host logger keeps it (see MinuteOfDay) as TIME_ON's "hhmm".
QString timeOnField(const QString& qsoTime) {
    // MinuteOfDay gives minutes since midnight, so 754 becomes hour 12, minute 34 and the field
    // "1234".
    if (const std::optional<int> minute = MinuteOfDay(qsoTime)) {
        const int hour = *minute / 60;
        const int minuteOfHour = *minute % 60;
        const char16_t digits[4] = {char16_t(u'0' + hour / 10), char16_t(u'0' + hour % 10),
                                    char16_t(u'0' + minuteOfHour / 10),
                                    char16_t(u'0' + minuteOfHour % 10)};
        return QString(reinterpret_cast<const QChar*>(digits), 4);
    }
    throw Error(QStringLiteral("the time \"%1\" is not a time of day").arg(qsoTime));
}

QString bandName(double digiBand) {
    // Fifteen significant digits in the C locale turn 14.0 into "14" and 3.5 into "3.5", the exact
    // texts of the band table. Band edges are tried only when no row holds that text.
    const QString mhz = QLocale::c().toString(digiBand, 'g', 15);
    if (const auto band = FreqToBand(mhz))
        return *band;
    if (const auto band = AdifBandHolding(digiBand))
        return *band;
    throw Error(QStringLiteral("the band %1 MHz lies in no amateur band").arg(mhz));
}

// The BAND field of a DigiBand; a log has few bands, so each is looked up once per export.
class BandFields {
public:
    QString operator()(double digiBand) {
        // Repeated DigiBand values reuse the cached field. A value whose lookup throws is never
        // cached.
        if (const auto known = names_.constFind(digiBand); known != names_.cend())
            return *known;
        return *names_.insert(digiBand, field("BAND"_L1, bandName(digiBand)));
    }

private:
    QHash<double, QString> names_;
};

QString modeFields(const QString& qsoMode, const SubmodeList& submodes) {
    QString mode = qsoMode;
    // Compatibility: the host logger's CONTEST goes out as CONTESTI, the mode the downloads read
    // back as CONTEST.
    if (mode == QLatin1String("CONTEST"))
        mode += QLatin1Char('I');
    // An empty result means the mode is written on its own. Otherwise the log's mode becomes
    // SUBMODE under the returned parent mode.
    const QString adifMode = submodes.adifModeOf(mode);
    if (adifMode.isEmpty())
        return field("MODE"_L1, mode);
    // Compatibility: the log's BPSK31 goes out as the submode PSK31, losing its first letter.
    if (mode.contains(QLatin1String("BPSK")))
        mode.remove(0, 1);
    return field("MODE"_L1, adifMode) + field("SUBMODE"_L1, mode);
}

QString recordLine(const QsoResult& row, const HostConfig& config, const SubmodeList& submodes,
                   BandFields& bandField) {
    // The date is checked before any field is built, so a row without a valid date fails at once.
    const QDate date = row.date(QStringLiteral("QSODate"));
    if (!date.isValid())
        throw Error(QStringLiteral("the QSO has no valid date"));
    QString line;
    line.reserve(160);
    appendField(line, "CALL"_L1, row.text(QStringLiteral("Callsign")));
    // For 2025-01-21 this gives "20250121". It is used only for years 0 to 9999; other years go
    // through QDate's own formatting.
    const char16_t yyyymmdd[8] = {
        char16_t(u'0' + date.year() / 1000 % 10), char16_t(u'0' + date.year() / 100 % 10),
        char16_t(u'0' + date.year() / 10 % 10),   char16_t(u'0' + date.year() % 10),
        char16_t(u'0' + date.month() / 10),       char16_t(u'0' + date.month() % 10),
        char16_t(u'0' + date.day() / 10),         char16_t(u'0' + date.day() % 10)};
    appendField(line, "QSO_DATE"_L1,
                date.year() >= 0 && date.year() <= 9999
                    ? QStringView(yyyymmdd, 8)
                    : QStringView(date.toString(QStringLiteral("yyyyMMdd"))));
    appendField(line, "TIME_ON"_L1, timeOnField(row.text(QStringLiteral("QSOTime"))));
    line += bandField(row.number(QStringLiteral("DigiBand")));
    appendField(line, "FREQ"_L1,
                NormaliseFrequency(row.text(QStringLiteral("QSOBand")), config.frequencyFlags));
    line += modeFields(row.text(QStringLiteral("QSOMode")), submodes);
    const QString satellite = row.text(QStringLiteral("SAT_NAME"));
    // A QSO with a satellite name also gets the propagation mode SAT; without one, neither field
    // is written.
    if (!satellite.isEmpty()) {
        appendField(line, "SAT_NAME"_L1, satellite);
        line += "<PROP_MODE:3>SAT"_L1;
    }
    return line += "<EOR>"_L1;
}

// Strips the trailing full stop of an error message embedded mid-sentence, so the wrapping message
// does not end up with two.
QString withoutFullStop(QString text) {
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// "the QSO with K1ABC on 2025-01-21", or its place in the export when even that cannot be read.
QString describeQso(const QsoResult& row, int number) {
    // Reading the row can itself throw Error; the 1-based count then names the QSO instead.
    try {
        return QStringLiteral("the QSO with %1 on %2")
            .arg(row.text(QStringLiteral("Callsign")), row.text(QStringLiteral("QSODate")));
    } catch (const Error&) {
        return QStringLiteral("QSO number %1 of the export").arg(number);
    }
}

bool writeLine(QFile& file, const QString& line) {
    // Each line is encoded and ended with CR LF; a short write counts as a failure.
    const QByteArray bytes = EncodeAnsi(line) + "\r\n";
    return file.write(bytes) == bytes.size();
}

// what names the QSO being written, or is empty for the header.
[[noreturn]] void throwWriteError(const QFile& file, const QString& what) {
    // The trailing space is added only when what is non-empty, so the header error reads "Cannot
    // write to" and a QSO error reads "Cannot write the QSO with … to".
    throw Error(QStringLiteral("Cannot write %1to the ADIF file \"%2\": %3. Check that the disk "
                               "is not full.")
                    .arg(what.isEmpty() ? QString() : what + QLatin1Char(' '),
                         QDir::toNativeSeparators(file.fileName()), file.errorString()));
}

} // namespace

AdifExport ExportUnsentQsos(QsoResult& unsent, int rowCount, const HostConfig& config,
                            const std::function<void(int)>& progress) {
    const SubmodeList submodes = SubmodeList::load();
    // Rewinding puts the loop on the first row even if the result set was read before.
    unsent.first();

    // Only the last folder level is made; a failure shows up when the file cannot be created.
    QDir(config.installPath).mkdir(folderName);
    AdifExport result;
    // The name is precise to the second; an export in the same second opens the same name and
    // truncates it.
    result.path = config.installPath + folderName + QStringLiteral("/LoTW_ADIF_") +
                  Clock::current().nowLocal().toString(QStringLiteral("yyyyMMddHHmmss")) +
                  QStringLiteral(".adi");
    QFile file(result.path);
    // Unbuffered, so that a write failure is met at the record that caused it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Cannot create the ADIF file \"%1\": %2. Check that the "
                                   "folder exists and is writable.")
                        .arg(QDir::toNativeSeparators(result.path), file.errorString()));

    // The header states rowCount as given, not the number of records actually written.
    const QStringList header{
        QStringLiteral("#"),
        QStringLiteral("#   Created ") +
            Clock::current().nowLocal().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")),
        QStringLiteral("#   Morvex_Log v3.31-61 ") + hostLoggerHomePage,
        QStringLiteral("#   Exported %1 records").arg(rowCount),
        QStringLiteral("#"),
        QString(),
        QStringLiteral("<ADIF_VERS:3>3.0"),
        QStringLiteral("<PROGRAMID:10>Morvex_Log"),
        QStringLiteral("<PROGRAMVERSION:7>3.31-61"),
        QStringLiteral("<EOH>"),
    };
    for (const QString& line : header) {
        if (!writeLine(file, line))
            throwWriteError(file, QString());
    }

    // count is 1-based; it names the QSO in errors and drives progress.
    int count = 0;
    EventPump handleEvents;
    BandFields bandField;
    while (!unsent.eof()) {
        ++count;
        QString line;
        try {
            line = recordLine(unsent, config, submodes, bandField);
        } catch (const Error& error) {
            // The file is not removed here; the message tells the user the partly written file
            // remains.
            throw Error(QStringLiteral("Cannot export %1: %2. Correct this QSO in the log and "
                                       "upload again; the partly written file \"%3\" is kept.")
                            .arg(describeQso(unsent, count), withoutFullStop(error.message()),
                                 QDir::toNativeSeparators(result.path)));
        }
        if (!writeLine(file, line))
            throwWriteError(file, describeQso(unsent, count));
        // A key is appended only after its line is written, so exportedKeys never lists a record
        // that is missing from the file.
        result.exportedKeys.append(unsent.key());
        if (progress)
            progress(rowCount > 0 ? int(qint64(count) * 100 / rowCount) : 100);
        // Pending events are handled once per record, after its progress is reported.
        handleEvents();
        unsent.next();
    }
    file.close();
    return result;
}

} // namespace qslsync
