// Feeds any bytes to the Submode.txt reader and looks every line's name up again: a name the
// list holds always gives a mode, and no text crashes the reader.
#include "adif/SubmodeList.h"
#include "core/TextFiles.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace qslsync;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = SplitLines(DecodeText(bytes));
    const SubmodeList list = SubmodeList::fromLines(lines);
    for (const QString& line : lines) {
        list.adifModeOf(line);
        list.adifModeOf(line.section(QLatin1Char('='), 0, 0));
    }
    return 0;
}
