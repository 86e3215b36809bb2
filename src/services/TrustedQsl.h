#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qslsync {

// TrustedQSL, the program that signs QSOs for LoTW: its station file, its command line, its exit
// statuses and its own words, and running it. What it signed is read by TrustedQslSignedFile.h.

// TrustedQSL's station file: $TQSLDIR/station_data when TQSLDIR is set, else
// %APPDATA%/TrustedQSL/station_data on Windows and ~/.tqsl/station_data elsewhere.
QString StationDataFile();
// The station location names of that file, in file order; none when it is missing. Throws Error
// naming the file when it cannot be read.
QStringList ReadStationLocations(const QString& path);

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
// The exit statuses after which TrustedQSL has written a signed file to upload: all QSOs signed,
// or some left out (uploaded before, or outside the certificate's dates).
enum TrustedQslExitStatus { TrustedQslSuccess = 0, TrustedQslSomeLeftOut = 9 };

// TrustedQSL's own words: the last lines of what it printed (its last line reads
// "Final Status: <text>(<code>)"), without blank lines.
QString TrustedQslWords(const QByteArray& output);

// What TrustedQSL did with an ADIF file.
struct TrustedQslRun {
    bool started = false;
    int exitCode = -1;
    // Its own words (TrustedQslWords).
    QString words;
    // True when it wrote a signed file to upload.
    bool wroteSignedFile() const {
        return exitCode == TrustedQslSuccess || exitCode == TrustedQslSomeLeftOut;
    }
};

// Runs TrustedQSL at that path to sign the ADIF file for the station location, and waits for its
// end.
TrustedQslRun SignWithTrustedQsl(const QString& program, const QString& location,
                                 const QString& adifPath);

} // namespace qslsync
