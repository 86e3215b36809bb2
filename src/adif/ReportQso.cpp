#include "ReportQso.h"

#include "Bands.h"

#include "core/Error.h"

#include <QLocale>
#include <array>
#include <limits>

namespace qslsync {

namespace {

const QString callTag = QStringLiteral("<CALL:");
const QString bandTag = QStringLiteral("<BAND:");
const QString modeTag = QStringLiteral("<MODE:");
const QString submodeTag = QStringLiteral("<SUBMODE:");
const QString dateTag = QStringLiteral("<QSO_DATE:");
const QString timeTag = QStringLiteral("<TIME_ON:");
const QString iotaTag = QStringLiteral("<IOTA:");
const QString gridTag = QStringLiteral("<GRIDSQUARE:");
const QString stateTag = QStringLiteral("<STATE:");
const QString countyTag = QStringLiteral("<CNTY:");
const QString endTag = QStringLiteral("<EOR>");

// Where each of these tags first occurs on the line, or -1: one pass over the line's "<", where
// every tag begins, instead of a search of the whole line per tag. A LoTW report has hundreds of
// thousands of lines.
template <std::size_t n>
std::array<qsizetype, n> firstPositions(const QString& line,
                                        const std::array<const QString*, n>& tags) {
    std::array<qsizetype, n> at;
    at.fill(-1);
    std::size_t missing = n;
    for (qsizetype p = line.indexOf(QLatin1Char('<')); p >= 0 && missing > 0;
         p = line.indexOf(QLatin1Char('<'), p + 1)) {
        const QStringView rest = QStringView(line).mid(p);
        for (std::size_t i = 0; i < n; ++i) {
            if (at[i] < 0 && rest.startsWith(*tags[i])) {
                at[i] = p;
                --missing;
            }
        }
    }
    return at;
}

// A run of ASCII digits as a number; lengths beyond what fits are as good as endless, since a
// value is cut at the line's end anyway. None for an empty run or any other character.
std::optional<qint64> decimalInteger(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    constexpr qint64 ceiling = std::numeric_limits<qint64>::max() / 10 - 9;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value < ceiling ? value * 10 + (c.unicode() - u'0') : ceiling;
    }
    return value;
}

QString shortened(const QString& text) {
    constexpr qsizetype shown = 20;
    return text.size() <= shown ? text : text.left(shown) + QStringLiteral("...");
}

QString asciiUpper(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return text;
}

// The value of the tag that begins at that position of the line (-1: the line has none).
std::optional<QString> tagValueAt(const QString& line, qsizetype at, const QString& tag,
                                  bool typed) {
    if (at < 0)
        return std::nullopt;
    const qsizetype digitsFrom = at + tag.size();
    const qsizetype digitsEnd =
        line.indexOf(typed ? QLatin1Char(':') : QLatin1Char('>'), digitsFrom);
    // A tag cut off by the line's end carries no value.
    if (digitsEnd < 0)
        return std::nullopt;
    const QString digits = line.mid(digitsFrom, digitsEnd - digitsFrom);
    const auto length = decimalInteger(digits);
    if (!length)
        throw Error(QStringLiteral("The report holds the tag %1 with the length \"%2\", which is "
                                   "not a whole number. The file may be damaged or of another "
                                   "kind; download it again.")
                        .arg(tag, shortened(digits)));
    // Typed: the colon, the one-letter type and the ">" come before the value.
    const qsizetype valueFrom = digitsEnd + (typed ? 3 : 1);
    if (valueFrom >= line.size())
        return QString();
    return line.mid(valueFrom, qsizetype(std::min<qint64>(*length, line.size() - valueFrom)));
}

void readTagAt(const QString& line, qsizetype at, const QString& tag, QString& field,
               bool typed = false) {
    if (const auto value = tagValueAt(line, at, tag, typed))
        field = *value;
}

// Characters from..from+count-1 of a time or date, read as a decimal integer.
int numberPart(const QString& text, qsizetype from, qsizetype count, const char* what,
               const QString& call) {
    const auto number = decimalInteger(QStringView(text).mid(from, count));
    if (!number)
        throw Error(QStringLiteral("The confirmation of %1 has the %2 \"%3\", which cannot be "
                                   "read. The report may be damaged; download it again.")
                        .arg(call, QLatin1String(what), shortened(text)));
    return int(*number);
}

void normaliseTime(ReportQso& record) {
    const int hour = numberPart(record.timeOn, 0, 2, "time", record.call);
    const int minute = numberPart(record.timeOn, 2, 2, "time", record.call);
    if (hour > 23 || minute > 59)
        throw Error(QStringLiteral("The confirmation of %1 has the time \"%2\", which is no time "
                                   "of day. The report may be damaged; download it again.")
                        .arg(record.call, shortened(record.timeOn)));
    record.timeOn = record.timeOn.mid(0, 2) + QLatin1Char(':') + record.timeOn.mid(2, 2);
}

void normaliseDate(ReportQso& record) {
    const QString& text = record.qsoDateText;
    const int year = numberPart(text, 0, 4, "date", record.call);
    const int month = numberPart(text, 4, 2, "date", record.call);
    const int day = numberPart(text, 6, 2, "date", record.call);
    record.qsoDate = QDate(year, month, day);
    if (!record.qsoDate.isValid())
        throw Error(QStringLiteral("The confirmation of %1 has the date \"%2\", which is no "
                                   "calendar date. The report may be damaged; download it again.")
                        .arg(record.call, shortened(text)));
}

// Compatibility: the modes the host logger keeps under names of its own: CONTESTI is its
// CONTEST, PSK31 to PSK250 its BPSK31 to BPSK250, and eQSL's MFSK its FT4.
void normaliseMode(ReportQso& record, ReportForm form) {
    if (record.mode == QLatin1String("CONTESTI"))
        record.mode = QStringLiteral("CONTEST");
    if (!record.submode.isEmpty())
        record.mode = record.submode;
    for (const char* psk : {"PSK31", "PSK63", "PSK125", "PSK250"}) {
        if (record.mode == QLatin1String(psk)) {
            record.mode.prepend(QLatin1Char('B'));
            break;
        }
    }
    if (form == ReportForm::Eqsl && record.mode == QLatin1String("MFSK"))
        record.mode = QStringLiteral("FT4");
}

} // namespace

std::optional<QString> ReadReportTag(const QString& line, const QString& tag, bool typed) {
    return tagValueAt(line, line.indexOf(tag), tag, typed);
}

bool ReadLotwLine(ReportQso& record, const QString& line) {
    const QString upper = asciiUpper(line);
    const auto at = firstPositions(upper, std::array{&callTag, &bandTag, &modeTag, &submodeTag,
                                                     &dateTag, &timeTag, &iotaTag, &gridTag,
                                                     &stateTag, &countyTag, &endTag});
    readTagAt(upper, at[0], callTag, record.call);
    readTagAt(upper, at[1], bandTag, record.band);
    readTagAt(upper, at[2], modeTag, record.mode);
    readTagAt(upper, at[3], submodeTag, record.submode);
    readTagAt(upper, at[4], dateTag, record.qsoDateText);
    // "<TIME_ON" without its colon holds no time, so only the full tag is read.
    readTagAt(upper, at[5], timeTag, record.timeOn);
    readTagAt(upper, at[6], iotaTag, record.iota);
    readTagAt(upper, at[7], gridTag, record.grid);
    readTagAt(upper, at[8], stateTag, record.state);
    // Compatibility: the county is written as the host logger keeps it, "MA-MIDDLESEX" for LoTW's
    // "MA,MIDDLESEX".
    if (const auto county = tagValueAt(upper, at[9], countyTag, false))
        record.county = QString(*county).replace(QLatin1Char(','), QLatin1Char('-'));
    return at[10] >= 0;
}

bool ReadEqslLine(ReportQso& record, const QString& line) {
    record.call.clear();
    record.band.clear();
    record.bandKnown = false;
    record.mode.clear();
    record.submode.clear();
    record.qsoDateText.clear();
    record.qsoDate = QDate();
    record.timeOn.clear();
    const auto at = firstPositions(
        line, std::array{&callTag, &bandTag, &modeTag, &submodeTag, &dateTag, &timeTag});
    if (at[0] < 0)
        return false;
    readTagAt(line, at[0], callTag, record.call);
    readTagAt(line, at[1], bandTag, record.band);
    readTagAt(line, at[2], modeTag, record.mode);
    readTagAt(line, at[3], submodeTag, record.submode);
    // Compatibility: the host logger logs SSB whatever the sideband, so eQSL's LSB and USB
    // submodes are not taken as the mode.
    if (record.submode == QLatin1String("LSB") || record.submode == QLatin1String("USB"))
        record.submode.clear();
    readTagAt(line, at[4], dateTag, record.qsoDateText, true);
    readTagAt(line, at[5], timeTag, record.timeOn);
    return true;
}

bool ReadReportLine(ReportForm form, ReportQso& record, const QString& line) {
    return form == ReportForm::Lotw ? ReadLotwLine(record, line) : ReadEqslLine(record, line);
}

void NormaliseReportQso(ReportQso& record, ReportForm form) {
    normaliseTime(record);
    normaliseDate(record);
    if (const auto mhz = BandToFreq(asciiUpper(record.band))) {
        record.band = *mhz;
        record.bandKnown = true;
    }
    normaliseMode(record, form);
}

QString UnmatchedLine(const ReportQso& record) {
    return QStringList{QLocale::system().toString(record.qsoDate, QLocale::ShortFormat),
                       record.timeOn, record.call, record.band, record.mode}
        .join(QLatin1Char(' '));
}

} // namespace qslsync
