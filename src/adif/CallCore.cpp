/*
 * Finds the core of a call sign and says how two calls around the same core differ. CoreOfCall
 * first strips dropped suffixes from the end, then decides whether the part before the first slash
 * is a prefix. partsAround splits what lies outside a core into its prefix and suffixes.
 * CallDifference then reports the parts that only one of the two calls holds.
 */
#include "CallCore.h"

#include <QStringList>
#include <algorithm>

namespace qslsync {

namespace {

bool isDroppedSuffix(QStringView suffix) {
    // Suffixes are compared exactly and case-sensitively, without their slash.
    for (const char* dropped : {"P", "M", "QRP", "MM", "AM"}) {
        if (suffix == QLatin1StringView(dropped))
            return true;
    }
    return false;
}

// The prefix ("DL/") and each suffix ("/P") around the core, in the order they are written.
QStringList partsAround(QStringView call, CallCore core) {
    QStringList parts;
    if (core.start > 0)
        parts << call.left(core.start).toString();
    // Each part keeps its leading slash; searching from index 1 skips that slash, so "/P/QRP"
    // splits into "/P" and "/QRP".
    QStringView rest = call.mid(core.start + core.size);
    while (!rest.isEmpty()) {
        const qsizetype next = rest.indexOf(QLatin1Char('/'), 1);
        const QStringView part = next < 0 ? rest : rest.left(next);
        parts << part.toString();
        rest = rest.mid(part.size());
    }
    return parts;
}

} // namespace

CallCore CoreOfCall(QStringView call) {
    qsizetype end = call.size();
    for (;;) {
        // For "DL/N0CALL/P" the suffix "P" is dropped, leaving end 9, and then "N0CALL" is no
        // dropped suffix. A slash at index 0, or no slash, also stops the loop.
        const qsizetype slash = call.left(end).lastIndexOf(QLatin1Char('/'));
        if (slash <= 0 || !isDroppedSuffix(call.mid(slash + 1, end - slash - 1)))
            break;
        end = slash;
    }
    const QStringView rest = call.left(end);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash > 0) {
        const qsizetype nextSlash = rest.indexOf(QLatin1Char('/'), slash + 1);
        // For "DL/N0CALL" the slash is at 2 and 6 characters follow, so the core is {3, 6}. For
        // "N0CALL/4" the slash is at 6 with 1 following, so the whole call is the core.
        const qsizetype following = (nextSlash < 0 ? end : nextSlash) - slash - 1;
        if (following > 0 && slash <= following)
            return CallCore{slash + 1, end - slash - 1};
    }
    return CallCore{0, end};
}

QString CallDifference(QStringView a, CallCore coreOfA, QStringView b, CallCore coreOfB) {
    const QStringList partsOfA = partsAround(a, coreOfA);
    const QStringList partsOfB = partsAround(b, coreOfB);
    QStringList differing;
    for (const QString& part : partsOfA) {
        if (!partsOfB.contains(part))
            differing << part;
    }
    for (const QString& part : partsOfB) {
        if (!partsOfA.contains(part) && !differing.contains(part))
            differing << part;
    }
    // Prefixes first, then suffixes, each in the order written.
    std::stable_partition(differing.begin(), differing.end(),
                          [](const QString& part) { return part.endsWith(QLatin1Char('/')); });
    // Two parts give "DL/ and /P"; three give "A, B and C".
    if (differing.size() <= 1)
        return differing.join(QString());
    const QString last = differing.takeLast();
    return differing.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace qslsync
