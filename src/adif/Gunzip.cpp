/*
 * Inflates a gzip stream held wholly in memory, 16 KiB at a time, appending each step's output.
 * When it fails, it gives zlib's message or a fallback.
 */
#include "Gunzip.h"

#include <zlib.h>

namespace qslsync {

std::optional<QByteArray> Gunzip(const QByteArray& packed, QString* problem) {
    const auto fail = [problem](const char* why) -> std::optional<QByteArray> {
        if (problem)
            *problem = QString::fromLatin1(why);
        return std::nullopt;
    };
    z_stream stream{};
    // 16 + MAX_WBITS: the gzip wrapper, not zlib's own.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return fail("out of memory");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    QByteArray text;
    char buffer[16384];
    int status = Z_OK;
    // Only Z_STREAM_END counts as success. Any other status ends the loop as a failure, including
    // running out of input before the stream's end.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        text.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    // The message is taken before inflateEnd() frees the stream's state.
    const char* message = stream.msg;
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return fail(message ? message : "it ends early");
    return text;
}

} // namespace qslsync
