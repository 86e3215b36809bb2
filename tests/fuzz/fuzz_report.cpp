// Feeds any bytes to the confirmation report reader in both forms, as the downloads do: split
// into lines, read, normalise each complete record and list it as unmatched. Errors the reader
// raises for bad input are expected; crashes, hangs and sanitizer reports are not.
#include "adif/ReportQso.h"
#include "core/Error.h"
#include "core/TextFiles.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace qslsync;

namespace {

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
    return 0;
}
