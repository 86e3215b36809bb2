#pragma once

#include "CandidateIndex.h"
#include "ModeGroups.h"
#include "ReportQso.h"

#include "hostlog/HostConfig.h"

#include <QDate>
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qslsync {

class LogDatabase;

// The rules of a match that may be loosened to find a likely QSO.
enum class LooseRule {
    Call = 0x1, // the same call without a prefix or a portable, mobile, QRP or maritime suffix
    Date = 0x2, // the neighbouring UTC date, both times within 30 minutes of midnight
    Band = 0x4, // the band from the logged frequency, or from a DigiBand that is no band's figure
    Mode = 0x8, // a mode of the same group: a submode and its mode, a mode and its LoTW group
};
Q_DECLARE_FLAGS(LooseRules, LooseRule)
Q_DECLARE_OPERATORS_FOR_FLAGS(LooseRules)

// A QSO of the log set that may be the one an unmatched confirmation names.
struct Candidate {
    QString table; // the log's QSO table
    QVariant key;  // the QSO's primary key in it
    // The QSO as the log holds it.
    QString call; // in capitals
    QDate date;
    QString time; // "HH:mm"; empty when the log has no time
    QString band; // the ADIF band name, "20M"
    QString mode;
    // The rules that had to be loosened to find it, and in words for the user, in the order
    // call, date, band, mode: "same call without /P", "logged on the next UTC day, 4 min
    // apart", "same band by frequency: 14.074 MHz, DigiBand empty", "same mode group: DATA ~
    // FT8".
    LooseRules loosened;
    QStringList reasons;
    // Between the confirmation's time and the log's; -1 when the log has no time.
    int minutesApart = -1;
};

// Finds the QSOs that an unmatched confirmation most likely names, by rules looser than the
// match itself:
// - call: equal after dropping a prefix before a slash and the suffixes /P, /M, /QRP, /MM, /AM,
//   without regard to letter case;
// - date and time: the same date, or the neighbouring date when both times are within 30
//   minutes of midnight UTC; the time within 30 minutes when the log has a time;
// - band: equal; or, when DigiBand is empty or no band's figure, the band that DigiBand or the
//   logged frequency lies in;
// - mode: equal, or of one group (ModeGroups): a submode and its mode, SSB with USB and LSB,
//   DATA with any digital mode.
// A QSO already confirmed by the service is never offered. Candidates are ranked by how many
// rules were loosened, then by the distance in time; a QSO without a time comes after those
// with one.
//
// Every log of the set is read once, when the finder is made; the look-ups then run in memory,
// so no statement is run per confirmation, and no value of a confirmation ever reaches one.
class CandidateFinder {
public:
    static constexpr int maxCandidates = 5;

    // frequencyFlags tell how the logs write their frequency (HostConfig::frequencyFlags()).
    // Throws Error when the set lists no log or a log cannot be read.
    CandidateFinder(LogDatabase& database, const QString& logSet, ReportForm form,
                    const FrequencyFlags& frequencyFlags, ModeGroups modes);

    // The likely QSOs of a normalised confirmation, best first, at most maxCandidates.
    QList<Candidate> candidatesFor(const ReportQso& record) const;

private:
    struct Log {
        QString table;
        CandidateIndex index;
    };
    std::vector<Log> logs_;
    ModeGroups modes_;
};

// The name of the Yes/No field that marks a QSO as confirmed by the service.
QString ConfirmedFlagOf(ReportForm form);

} // namespace qslsync
