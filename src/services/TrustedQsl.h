#pragma once

#include <QString>
#include <QStringList>

namespace qslsync {

// TrustedQSL's command line for signing an ADIF file in batch mode: no date dialog, the station
// location by name, the input file, exit when done. Each value is one argument, never parsed by
// a shell, so blanks and quotes in the location or the path reach TrustedQSL as they are. The
// path is written with the system's separators, as TrustedQSL expects on Windows.
QStringList TrustedQslArguments(const QString& location, const QString& adifPath);

// The signed file TrustedQSL writes beside its input: the same name with ".tq8" in place of the
// extension.
QString SignedFilePath(const QString& adifPath);

// What TrustedQSL's exit status means, for messages ("unknown exit status" beyond its table).
QString TrustedQslExitMeaning(int exitCode);

} // namespace qslsync
