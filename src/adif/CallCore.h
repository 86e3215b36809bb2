#pragma once

#include <QString>
#include <QStringView>

namespace qslsync {

// Where the station's own call lies inside a call as logged or reported: without a prefix
// before a slash ("DL/") and without portable, mobile, QRP and maritime suffixes ("/P", "/M",
// "/QRP", "/MM", "/AM"). "DL/N0CALL/P" has the core "N0CALL".
struct CallCore {
    qsizetype start = 0;
    qsizetype size = 0;
};

// The core of a call written in capitals without blanks around it. A part before the first
// slash counts as a prefix only when it is not longer than the part after it, so that in
// "N0CALL/4" the call is not taken for a prefix of "4".
CallCore CoreOfCall(QStringView call);
// The parts by which two calls of the same core differ, for the user: "/P", "DL/ and /P".
// Empty when they differ by none.
QString CallDifference(QStringView a, CallCore coreOfA, QStringView b, CallCore coreOfB);

} // namespace qslsync
