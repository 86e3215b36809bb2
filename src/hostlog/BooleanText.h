#pragma once

#include <QString>

namespace qslsync {

// A Yes/No value of the host logger's registry: a number (zero is false) or "True"/"False" in
// any letter case; anything else throws Error naming the text.
bool ParseBooleanText(const QString& text);

} // namespace qslsync
