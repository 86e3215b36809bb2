#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qslsync {

// The content of a gzip file, as TrustedQSL packs its signed files; none when it cannot be
// unpacked, with why in problem ("out of memory", zlib's words, or "it ends early"). Needs
// nothing but Qt Core and zlib, so the service simulator reads signed files with it too.
std::optional<QByteArray> Gunzip(const QByteArray& packed, QString* problem = nullptr);

} // namespace qslsync
