// Writes any bytes as TrustedQSL's station file and reads the station location names from it,
// as the window does at start. Names are single lines without the quote that ends them.
#include "core/Error.h"
#include "services/TrustedQsl.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace qslsync;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("station_data"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    try {
        for (const QString& name : ReadStationLocations(path))
            if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
                __builtin_trap();
    } catch (const Error&) {
    }
    return 0;
}
