// Feeds any bytes to the readers of TrustedQSL's signed file and of the exported ADIF file read
// back for matching: as a gzip file, and as tag-form text. A file that cannot be unpacked is an
// Error, never a crash; a QSO is matched to at most one signed QSO.
#include "core/Error.h"
#include "services/TrustedQslSignedFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace qslsync;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QsoIdentity> exported = ReadExportedQsos(bytes);
    QList<QsoIdentity> signedQsos;
    try {
        signedQsos = ReadSignedQsos(bytes);
    } catch (const Error&) {
    }
    const QList<bool> isSigned = SignedAmong(exported, signedQsos + exported);
    if (isSigned.size() != exported.size() || isSigned.contains(false))
        __builtin_trap();
    return 0;
}
