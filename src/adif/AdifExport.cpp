#include "AdifExport.h"

#include "AdifBandEdges.h"
#include "Bands.h"
#include "SubmodeList.h"

#include "hostlog/Clock.h"
#include "hostlog/Error.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/TextFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace qslsync {

namespace {

// The creating program named in the file's header is the host logger, whose home page ends
// header line 3.
const QString hostLoggerHomePage = QStringLiteral("https://www.morvexlog.com");

const QString folderName = QStringLiteral("LoTW Logs");

QString field(const QString& tag, const QString& value) {
    return QLatin1Char('<') + tag + QLatin1Char(':') + QString::number(value.size()) +
           QLatin1Char('>') + value;
}

// QSOTime as the host logger keeps it: hours and minutes, optionally seconds, joined by colons.
QString timeOnField(const QString& qsoTime) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(qsoTime);
    if (match.hasMatch()) {
        const int hour = match.captured(1).toInt();
        const int minute = match.captured(2).toInt();
        const int second = match.hasCaptured(3) ? match.captured(3).toInt() : 0;
        if (hour < 24 && minute < 60 && second < 60)
            return QStringLiteral("%1%2")
                .arg(hour, 2, 10, QLatin1Char('0'))
                .arg(minute, 2, 10, QLatin1Char('0'));
    }
    throw Error(QStringLiteral("the time \"%1\" is not a time of day").arg(qsoTime));
}

QString bandField(double digiBand) {
    const QString mhz = QLocale::c().toString(digiBand, 'g', 15);
    if (const auto band = FreqToBand(mhz))
        return *band;
    if (const auto band = AdifBandHolding(digiBand))
        return *band;
    throw Error(QStringLiteral("the band %1 MHz lies in no amateur band").arg(mhz));
}

QString modeFields(const QString& qsoMode, const SubmodeList& submodes) {
    QString mode = qsoMode;
    if (mode == QLatin1String("CONTEST"))
        mode += QLatin1Char('I');
    const QString adifMode = submodes.adifModeOf(mode);
    if (adifMode.isEmpty())
        return field(QStringLiteral("MODE"), mode);
    if (mode.contains(QLatin1String("BPSK")))
        mode.remove(0, 1);
    return field(QStringLiteral("MODE"), adifMode) + field(QStringLiteral("SUBMODE"), mode);
}

QString recordLine(const QsoResult& row, const HostConfig& config, const SubmodeList& submodes) {
    const QDate date = row.date(QStringLiteral("QSODate"));
    if (!date.isValid())
        throw Error(QStringLiteral("the QSO has no valid date"));
    QString line = field(QStringLiteral("CALL"), row.text(QStringLiteral("Callsign")));
    line += field(QStringLiteral("QSO_DATE"), date.toString(QStringLiteral("yyyyMMdd")));
    line += field(QStringLiteral("TIME_ON"), timeOnField(row.text(QStringLiteral("QSOTime"))));
    line += field(QStringLiteral("BAND"), bandField(row.number(QStringLiteral("DigiBand"))));
    line += field(QStringLiteral("FREQ"),
                  NormaliseFrequency(row.text(QStringLiteral("QSOBand")), config.frequencyFlags()));
    line += modeFields(row.text(QStringLiteral("QSOMode")), submodes);
    const QString satellite = row.text(QStringLiteral("SAT_NAME"));
    if (!satellite.isEmpty())
        line += field(QStringLiteral("SAT_NAME"), satellite) + QStringLiteral("<PROP_MODE:3>SAT");
    return line + QStringLiteral("<EOR>");
}

QString withoutFullStop(QString text) {
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// "the QSO with K1ABC on 2025-01-21", or its place in the export when even that cannot be read.
QString describeQso(const QsoResult& row, int number) {
    try {
        return QStringLiteral("the QSO with %1 on %2")
            .arg(row.text(QStringLiteral("Callsign")), row.text(QStringLiteral("QSODate")));
    } catch (const Error&) {
        return QStringLiteral("QSO number %1 of the export").arg(number);
    }
}

bool writeLine(QFile& file, const QString& line) {
    const QByteArray bytes = EncodeAnsi(line) + "\r\n";
    return file.write(bytes) == bytes.size();
}

// what names the QSO being written, or is empty for the header.
[[noreturn]] void throwWriteError(const QFile& file, const QString& what) {
    throw Error(QStringLiteral("Cannot write %1to the ADIF file \"%2\": %3. Check that the disk "
                               "is not full.")
                    .arg(what.isEmpty() ? QString() : what + QLatin1Char(' '),
                         QDir::toNativeSeparators(file.fileName()), file.errorString()));
}

} // namespace

AdifExport ExportUnsentQsos(QsoResult& unsent, int rowCount, const HostConfig& config,
                            const std::function<void(int)>& progress) {
    const SubmodeList submodes = SubmodeList::load();
    unsent.first();

    // Only the last folder level is made; a failure shows up when the file cannot be created.
    QDir(config.InstallPath).mkdir(folderName);
    AdifExport result;
    result.path = config.InstallPath + folderName + QStringLiteral("/LoTW_ADIF_") +
                  Clock::current().nowLocal().toString(QStringLiteral("yyyyMMddHHmmss")) +
                  QStringLiteral(".adi");
    QFile file(result.path);
    // Unbuffered, so that a write failure is met at the record that caused it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Cannot create the ADIF file \"%1\": %2. Check that the "
                                   "folder exists and is writable.")
                        .arg(QDir::toNativeSeparators(result.path), file.errorString()));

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

    int count = 0;
    while (!unsent.eof()) {
        ++count;
        QString line;
        try {
            line = recordLine(unsent, config, submodes);
        } catch (const Error& error) {
            throw Error(QStringLiteral("Cannot export %1: %2. Correct this QSO in the log and "
                                       "upload again; the partly written file \"%3\" is kept.")
                            .arg(describeQso(unsent, count), withoutFullStop(error.message()),
                                 QDir::toNativeSeparators(result.path)));
        }
        if (!writeLine(file, line))
            throwWriteError(file, describeQso(unsent, count));
        result.exportedKeys.append(unsent.key());
        if (progress)
            progress(rowCount > 0 ? int(qint64(count) * 100 / rowCount) : 100);
        QCoreApplication::processEvents();
        unsent.next();
    }
    file.close();
    return result;
}

} // namespace qslsync
