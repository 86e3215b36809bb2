// Feeds any bytes to the LoTW upload verdict as LoTW's reply page. An accepted verdict carries no
// reason; a refused one always says something, and never the password, as typed, HTML-escaped
// or percent-encoded, even when the page echoes it.
#include "core/TextFiles.h"
#include "services/LotwReply.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace qslsync;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString password = QStringLiteral("Pw&x9");
    const LotwVerdict verdict = JudgeLotwReply(DecodeText(bytes), password);
    if (verdict.accepted != verdict.reason.isEmpty())
        __builtin_trap();
    for (const QString& form : {password, QStringLiteral("Pw&amp;x9"), QStringLiteral("Pw%26x9")})
        if (verdict.reason.contains(form))
            __builtin_trap();
    return 0;
}
