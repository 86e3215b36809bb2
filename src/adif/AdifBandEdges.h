#pragma once

#include <QString>
#include <optional>

namespace qslsync {

// The ADIF band (upper case, as "20M") whose lower and upper edges in MHz hold the value, for
// a band the host logger keeps under a MHz figure of its own; none outside every band.
std::optional<QString> AdifBandHolding(double mhz);

} // namespace qslsync
