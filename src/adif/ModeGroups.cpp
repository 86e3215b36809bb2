/*
 * Compares modes in steps of growing looseness: equal text, then one ADIF mode through the submode
 * list, then one LoTW group when one of the two is the group's own name. Each mode is trimmed and
 * put into capitals before comparing. The LoTW table is built once and shared.
 */
#include "ModeGroups.h"

#include <QHash>

namespace qslsync {

namespace {

// LoTW's mode group of each ADIF mode; a submode takes its mode's group. Digital voice counts
// as phone, as it does for LoTW's awards.
QHash<QString, QString> makeLotwGroups() {
    const QString cw = QStringLiteral("CW");
    const QString phone = QStringLiteral("PHONE");
    const QString data = QStringLiteral("DATA");
    const QString image = QStringLiteral("IMAGE");
    // Each group name maps to itself, so a logged mode of "DATA" belongs to the DATA group.
    QHash<QString, QString> groups{{cw, cw},       {phone, phone},          {data, data},
                                   {image, image}, {"AM", phone},           {"FM", phone},
                                   {"SSB", phone}, {"DIGITALVOICE", phone}, {"ATV", image},
                                   {"FAX", image}, {"SSTV", image}};
    for (const char* mode :
         {"ARDOP", "CHIP", "CLO", "CONTESTI", "DOMINO", "DYNAMIC", "FSK441", "FT8", "HELL", "ISCAT",
          "JT4", "JT6M", "JT9", "JT44", "JT65", "MFSK", "MSK144", "MT63", "OLIVIA", "OPERA", "PAC",
          "PAX", "PKT", "PSK", "PSK2K", "Q15", "QRA64", "ROS", "RTTY", "RTTYM", "T10", "THOR",
          "THRB", "TOR", "V4", "VOI", "WINMOR", "WSPR",
          // The host logger keeps ADIF's CONTESTI as CONTEST.
          "CONTEST"})
        groups.insert(QString::fromLatin1(mode), data);
    return groups;
}

const QHash<QString, QString>& lotwGroups() {
    // Built on first use and kept for the program's run.
    static const QHash<QString, QString> groups = makeLotwGroups();
    return groups;
}

QString folded(const QString& mode) {
    return mode.trimmed().toUpper();
}

} // namespace

ModeGroups ModeGroups::load() {
    return ModeGroups(SubmodeList::load());
}

ModeGroups::ModeGroups(SubmodeList submodes) : submodes_(std::move(submodes)) {}

QString ModeGroups::adifModeOf(const QString& mode) const {
    const QString name = folded(mode);
    const QString adifMode = submodes_.adifModeOf(name);
    // An empty answer means the name is no submode, so it stands for itself. For example, "usb"
    // becomes "USB" and then "SSB".
    return adifMode.isEmpty() ? name : folded(adifMode);
}

QString ModeGroups::lotwGroupOf(const QString& mode) const {
    return lotwGroups().value(adifModeOf(mode));
}

ModeRelation ModeGroups::relation(const QString& a, const QString& b) const {
    const QString first = folded(a);
    const QString second = folded(b);
    if (first == second)
        return ModeRelation::Equal;
    // An empty mode matches only another empty one, through the equality test above.
    if (first.isEmpty() || second.isEmpty())
        return ModeRelation::Unrelated;
    if (adifModeOf(first) == adifModeOf(second))
        return ModeRelation::SameAdifMode;
    const QString firstGroup = lotwGroupOf(first);
    const QString secondGroup = lotwGroupOf(second);
    // Sharing a group is not enough: one side must be the group's name. "DATA" ~ "FT8" is
    // LotwGroup, but "FT8" ~ "RTTY" is Unrelated, though both are DATA.
    if (!firstGroup.isEmpty() && firstGroup == secondGroup &&
        (first == firstGroup || second == secondGroup))
        return ModeRelation::LotwGroup;
    return ModeRelation::Unrelated;
}

} // namespace qslsync
