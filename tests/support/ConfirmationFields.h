#pragma once

#include "adif/ReportQso.h"

#include <QString>

namespace qslsync {

// A confirmation as normalisation leaves it, written "call|yyyy-MM-dd|HH:mm|band|mode" with the
// band by its ADIF name ("20M"); a band outside the band table keeps its name, unknown.
ReportQso ConfirmationFromFields(const QString& fields);

} // namespace qslsync
