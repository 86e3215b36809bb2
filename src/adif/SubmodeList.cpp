#include "SubmodeList.h"

#include "core/AppPaths.h"
#include "core/TextFiles.h"

#include <QStringList>

namespace qslsync {

SubmodeList SubmodeList::load() {
    return fromLines(ReadTextLines(ProgramFile(QStringLiteral("Submode.txt"))));
}

SubmodeList SubmodeList::fromLines(const QStringList& lines) {
    SubmodeList list;
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // The first line of a name wins, so a later one never replaces it.
        const QString name = line.left(equals).toCaseFolded();
        if (!list.modes_.contains(name))
            list.modes_.insert(name, line.mid(equals + 1));
    }
    return list;
}

QString SubmodeList::adifModeOf(const QString& logMode) const {
    return modes_.value(logMode.toCaseFolded());
}

} // namespace qslsync
