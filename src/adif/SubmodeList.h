#pragma once

#include <QHash>
#include <QString>

namespace qslsync {

// Submode.txt beside the executable: lines "NAME=MODE" naming the log modes that ADIF treats
// as submodes of MODE.
class SubmodeList {
public:
    // Throws Error naming the file when it cannot be read.
    static SubmodeList load();
    static SubmodeList fromLines(const QStringList& lines);

    // The ADIF mode of the first line whose name equals the mode without regard to letter
    // case; empty when no line names it.
    QString adifModeOf(const QString& logMode) const;

private:
    QHash<QString, QString> modes_;
};

} // namespace qslsync
