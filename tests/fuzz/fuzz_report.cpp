// Feeds any bytes to the confirmation report reader in both forms, as the downloads do: split
// into lines, read, normalise each complete record and list it as unmatched. Errors the reader
// raises for bad input are expected; crashes, hangs and sanitizer reports are not. Each line is
// also read tag by tag with ReadReportTag, a search per tag: the line readers, which find all
// their tags in one pass, must read the same values and fail with the same error.
#include "adif/ReportQso.h"
#include "core/Error.h"
#include "core/TextFiles.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace qslsync;

namespace {

struct TagField {
    const char* tag;
    QString ReportQso::*field;
    bool typed;
};

// The fields a line gives, read with a search per tag in the reader's order; the error of the
// first tag that cannot be read, if any.
QString readByTags(const QString& line, const std::initializer_list<TagField>& tags,
                   ReportQso& record) {
    try {
        for (const TagField& tag : tags) {
            if (const auto value = ReadReportTag(line, QLatin1String(tag.tag), tag.typed))
                record.*tag.field = *value;
        }
    } catch (const Error& error) {
        return error.message();
    }
    return {};
}

void compareWithSearchPerTag(const QString& line, ReportForm form) {
    ReportQso expected;
    ReportQso read;
    QString expectedError;
    if (form == ReportForm::Lotw) {
        QString upper = line;
        for (QChar& c : upper) {
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - u'a' + u'A');
        }
        expectedError = readByTags(upper,
                                   {{"<CALL:", &ReportQso::call, false},
                                    {"<BAND:", &ReportQso::band, false},
                                    {"<MODE:", &ReportQso::mode, false},
                                    {"<SUBMODE:", &ReportQso::submode, false},
                                    {"<QSO_DATE:", &ReportQso::qsoDateText, false},
                                    {"<TIME_ON:", &ReportQso::timeOn, false},
                                    {"<IOTA:", &ReportQso::iota, false},
                                    {"<GRIDSQUARE:", &ReportQso::grid, false},
                                    {"<STATE:", &ReportQso::state, false},
                                    {"<CNTY:", &ReportQso::county, false}},
                                   expected);
        expected.county.replace(QLatin1Char(','), QLatin1Char('-'));
    } else {
        expectedError = readByTags(line,
                                   {{"<CALL:", &ReportQso::call, false},
                                    {"<BAND:", &ReportQso::band, false},
                                    {"<MODE:", &ReportQso::mode, false},
                                    {"<SUBMODE:", &ReportQso::submode, false},
                                    {"<QSO_DATE:", &ReportQso::qsoDateText, true},
                                    {"<TIME_ON:", &ReportQso::timeOn, false}},
                                   expected);
        if (!line.contains(QLatin1String("<CALL:")))
            return;
        if (expected.submode == QLatin1String("LSB") || expected.submode == QLatin1String("USB"))
            expected.submode.clear();
    }
    QString error;
    try {
        ReadReportLine(form, read, line);
    } catch (const Error& e) {
        error = e.message();
    }
    if (error != expectedError)
        __builtin_trap();
    if (!error.isEmpty())
        return;
    for (QString ReportQso::*field :
         {&ReportQso::call, &ReportQso::band, &ReportQso::mode, &ReportQso::submode,
          &ReportQso::qsoDateText, &ReportQso::timeOn, &ReportQso::iota, &ReportQso::grid,
          &ReportQso::state, &ReportQso::county}) {
        if (read.*field != expected.*field)
            __builtin_trap();
    }
}

void readReport(const QStringList& lines, ReportForm form) {
    ReportQso record;
    for (const QString& line : lines) {
        try {
            if (!ReadReportLine(form, record, line))
                continue;
            NormaliseReportQso(record, form);
            const QString unmatched = UnmatchedLine(record);
            if (unmatched.isNull())
                __builtin_trap(); // never empty: it holds at least the four blanks
        } catch (const Error&) {
        }
        if (form == ReportForm::Lotw)
            record.clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = SplitLines(DecodeText(bytes));
    readReport(lines, ReportForm::Lotw);
    readReport(lines, ReportForm::Eqsl);
    for (const QString& line : lines) {
        compareWithSearchPerTag(line, ReportForm::Lotw);
        compareWithSearchPerTag(line, ReportForm::Eqsl);
    }
    return 0;
}
