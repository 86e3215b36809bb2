// Feeds any text to the readers of registry, host ini and lotw.ini values: Yes/No texts, day
// numbers, the service addresses and a whole ini file, read as the host logger's and as lotw.ini,
// which lotw.ini's writer also rewrites. The first byte
// picks the reader. Errors the readers raise for bad values are expected; a service address they
// accept must be a plain https address, or http on a loopback host.
#include "core/Error.h"
#include "core/TextFiles.h"
#include "hostlog/BooleanText.h"
#include "hostlog/DayNumber.h"
#include "hostlog/IniFile.h"
#include "services/LotwIni.h"
#include "services/ServiceSettings.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace qslsync;

namespace {

void checkAddress(const QString& text) {
    const QUrl base = ServiceSettings::checkedBase(text, QStringLiteral("LoTW"));
    const bool loopback =
        base.host() == QLatin1String("localhost") || QHostAddress(base.host()).isLoopback();
    if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty() || base.hasQuery() ||
        base.hasFragment() ||
        !(base.scheme() == QLatin1String("https") ||
          (base.scheme() == QLatin1String("http") && loopback)))
        __builtin_trap();
}

// Writes the bytes as a file of that name in a folder of the run's own; its path, or none.
QString writtenAs(const char* name, const QByteArray& bytes) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

void readIni(const QByteArray& bytes) {
    // The same bytes as the host logger's ini file, read as Windows reads it.
    const QString hostIni = writtenAs("Morvex_Log3.ini", bytes);
    if (hostIni.isEmpty())
        return;
    for (const char* key : {"LogName", "Path", "Other"}) {
        const QString value = ReadIniText(hostIni, QStringLiteral("EditNewQso"), QLatin1String(key),
                                          QStringLiteral("default"));
        if (value.contains(QLatin1Char('\n')))
            __builtin_trap();
    }
    const QString path = writtenAs("lotw.ini", bytes);
    if (path.isEmpty())
        return;
    // lotw.ini read by the program's own reader, and a window section written back. Which
    // encoding a file is in is a guess when its bytes fit both, so only plain ASCII must come
    // back unchanged.
    const ServiceSettings services = ServiceSettings::load(path);
    if (services.lotw.contains(QLatin1Char('\n')))
        __builtin_trap();
    const QString value = services.eqsl;
    WriteIniSections(path,
                     {{QStringLiteral("TfrmMain"), {{QStringLiteral("edLocation.Text"), value}}}});
    const bool ascii =
        std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 128; });
    if (ascii && IniValue(ReadIniSection(path, QStringLiteral("TfrmMain")),
                          QStringLiteral("edLocation.Text")) != value)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString text = DecodeText(bytes);
    try {
        switch (data[0] % 4) {
        case 0:
            ParseBooleanText(text);
            break;
        case 1:
            DateFromDayNumber(ParseDayNumber(text));
            break;
        case 2:
            checkAddress(text);
            break;
        case 3:
            readIni(bytes);
            break;
        }
    } catch (const Error&) {
    }
    return 0;
}
