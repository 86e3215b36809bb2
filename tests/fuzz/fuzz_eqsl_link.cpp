// Feeds any bytes to the link extraction as if eQSL had sent them as its answer page. A link that
// is accepted must lead to the eQSL host itself: the page cannot send the download elsewhere.
#include "core/TextFiles.h"
#include "services/ServiceAddresses.h"
#include "services/ServiceSettings.h"

#include <QByteArray>
#include <QUrl>

#include <cstddef>
#include <cstdint>

using namespace qslsync;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> path = EqslLinkPath(SplitLines(DecodeText(bytes)));
    if (!path)
        return 0;
    const ServiceSettings services;
    const QUrl base(services.eqsl);
    const QUrl address = EqslFileAddress(services, *path);
    if (!address.isValid() || address.host() != base.host() || address.scheme() != base.scheme() ||
        address.port() != base.port() || !address.userInfo().isEmpty() ||
        !address.path().endsWith(QLatin1String(".adi"), Qt::CaseInsensitive))
        __builtin_trap();
    return 0;
}
