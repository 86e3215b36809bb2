#pragma once

#include "hostlog/HostConfig.h"

#include <QString>
#include <optional>

namespace qslsync {

// The band name of a MHz text ("14" gives "20M"); none when no row of the band table holds
// exactly that text.
std::optional<QString> FreqToBand(const QString& mhz);
// The MHz text of a band name ("70CM" gives "432"); exact and case-sensitive.
std::optional<QString> BandToFreq(const QString& band);
// The host logger's frequency text (QSOBand) as MHz with five decimals, by the first set flag;
// unchanged with no flag set. Throws Error naming the text when it is no number.
QString NormaliseFrequency(const QString& qsoBand, const FrequencyFlags& flags);

} // namespace qslsync
