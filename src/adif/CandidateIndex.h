#pragma once

#include "hostlog/HostConfig.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <span>
#include <vector>

namespace qslsync {

class LogDatabase;

// Where a QSO's band comes from when it is compared with a confirmation.
enum class BandSource : quint8 {
    DigiBand,      // DigiBand holds the band's own figure
    Frequency,     // DigiBand is empty or no band's figure; the logged frequency lies in the band
    DigiBandEdges, // DigiBand is no band's figure but lies within the band's edges
};

// The QSOs of one log as the rules for likely QSOs of an unmatched confirmation compare them,
// read from the table in one pass and kept by the core of their call (see CallCore), date and
// time. QSOs already confirmed by the service, and QSOs without a readable date, a call or a
// band, can never be offered and are left out. About 64 bytes per QSO, plus its call's letters.
class CandidateIndex {
public:
    struct Qso {
        QVariant key;
        quint32 callAt = 0; // the call's first letter in the index's call texts
        quint16 callSize = 0;
        quint16 coreStart = 0;
        quint16 coreSize = 0;
        qint16 minute = -1; // the time of day in minutes; -1 when the log has no time
        qint32 day = 0;     // Julian day
        quint8 band = 0;    // read with bandOf()
        BandSource bandSource = BandSource::DigiBand;
        quint16 mode = 0;    // read with modeOf()
        float digiBand = 0;  // as stored; NaN when empty or no number
        float frequency = 0; // in MHz, when the band comes from it
    };

    // confirmedFlag names the service's Yes/No field (LoTWRec, QSLReceQSLcc); frequencyFlags
    // tell how the log writes its frequency (QSOBand). Throws Error when the log cannot be read.
    CandidateIndex(LogDatabase& database, const QString& table, const QString& confirmedFlag,
                   const FrequencyFlags& frequencyFlags);

    // The QSOs whose call has this core, dated from firstDay to lastDay (Julian days), by date
    // and time, and otherwise in the table's order.
    std::span<const Qso> near(QStringView core, qint64 firstDay, qint64 lastDay) const;

    // The call as logged, in capitals and without blanks around it, and its core.
    QStringView callOf(const Qso& qso) const;
    QStringView coreOf(const Qso& qso) const;
    // The mode as logged, without blanks around it.
    const QString& modeOf(const Qso& qso) const { return modes_.at(qso.mode); }
    // The ADIF band name ("20M").
    const QString& bandOf(const Qso& qso) const { return bandNames_.at(qso.band); }
    qsizetype size() const { return qsos_.size(); }

private:
    bool before(const Qso& a, const Qso& b) const;

    std::vector<Qso> qsos_;
    QString calls_; // the calls' letters, one after the other
    QList<QString> modes_;
    QList<QString> bandNames_;
};

} // namespace qslsync
