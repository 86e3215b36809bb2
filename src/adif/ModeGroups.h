#pragma once

#include "SubmodeList.h"

#include <QString>

namespace qslsync {

// How two modes relate when a confirmation or an upload is compared with the log.
enum class ModeRelation {
    Unrelated,
    // The same mode, letter case and blanks around it aside.
    Equal,
    // One ADIF mode: a submode and its mode ("PSK" ~ "BPSK31", "SSB" ~ "USB"), or two submodes
    // of one mode ("PSK31" ~ "BPSK31").
    SameAdifMode,
    // A mode and the name of its LoTW mode group ("DATA" ~ "FT8", "PHONE" ~ "SSB").
    LotwGroup,
};

// What the program knows of modes beyond their names: ADIF's mode/submode table (the lines of
// Submode.txt) and LoTW's four mode groups CW, PHONE, DATA and IMAGE. Modes are compared without
// regard to letter case, as the log compares them.
class ModeGroups {
public:
    // Reads Submode.txt beside the executable; throws Error naming the file when it cannot.
    static ModeGroups load();
    explicit ModeGroups(SubmodeList submodes);

    // The ADIF mode a mode belongs to, in capitals: "PSK" for "BPSK31", "SSB" for "usb"; the
    // mode itself when it is no submode.
    QString adifModeOf(const QString& mode) const;
    // "CW", "PHONE", "DATA" or "IMAGE"; empty for a mode that is in no group. A group's own
    // name is in that group.
    QString lotwGroupOf(const QString& mode) const;
    // The closest relation of the two, in the order of the enumeration above.
    ModeRelation relation(const QString& a, const QString& b) const;
    // True when the two stand for the same QSO mode to LoTW: equal, a submode and its mode, or a
    // mode and its LoTW mode group.
    bool sameForLotw(const QString& a, const QString& b) const {
        return relation(a, b) != ModeRelation::Unrelated;
    }

private:
    SubmodeList submodes_;
};

} // namespace qslsync
