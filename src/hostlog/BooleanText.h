#pragma once

#include <QString>

namespace qslsync {

// A Yes/No value of the host logger's registry: "True"/"False" in any letter case; anything else
// but a number throws Error naming the text.
// Compatibility: a number is read as Yes/No too, zero being No, as the host logger wrote it.
bool ParseBooleanText(const QString& text);

} // namespace qslsync
