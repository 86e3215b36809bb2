#include "CandidateFinder.h"

#include "Bands.h"
#include "CallCore.h"

#include "core/Error.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/StoredValues.h"

#include <QLocale>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <tuple>

namespace qslsync {

namespace {

constexpr int maxMinutesApart = 30;
constexpr int minutesPerDay = 24 * 60;

// The confirmation as the rules compare it.
struct Wanted {
    QString call;
    CallCore core;
    qint64 day = 0;
    std::optional<int> minute;
    QString band;
    QString mode;

    QStringView coreCall() const { return QStringView(call).mid(core.start, core.size); }
};

bool nearMidnight(int minute) {
    return minute <= maxMinutesApart || minute >= minutesPerDay - maxMinutesApart;
}

// How far apart the log's QSO is from the confirmation in time; none when too far for a
// candidate, -1 when the log has no time. On the neighbouring date both times must lie near
// midnight; they may then be minutes apart across midnight (a QSO near midnight logged on the
// other date) or at nearly the same time of day (the date alone written wrongly).
std::optional<int> minutesApart(const Wanted& wanted, const CandidateIndex::Qso& qso) {
    const qint64 days = qso.day - wanted.day;
    if (qso.minute < 0 || !wanted.minute)
        return days == 0 ? std::optional<int>(-1) : std::nullopt;
    const int clock = std::abs(qso.minute - *wanted.minute);
    int apart = clock;
    if (days != 0) {
        if (!nearMidnight(qso.minute) || !nearMidnight(*wanted.minute))
            return std::nullopt;
        const qint64 across = std::llabs(days * minutesPerDay + qso.minute - *wanted.minute);
        apart = int(std::min<qint64>(clock, across));
    }
    if (apart > maxMinutesApart)
        return std::nullopt;
    return apart;
}

QString numberText(float value) {
    return QLocale::c().toString(double(value), 'g', 7);
}

QString bandReason(const CandidateIndex& index, const CandidateIndex::Qso& qso) {
    if (qso.bandSource == BandSource::DigiBandEdges)
        return QStringLiteral("same band by DigiBand: %1 MHz lies in %2")
            .arg(numberText(qso.digiBand), index.bandOf(qso));
    return QStringLiteral("same band by frequency: %1 MHz, DigiBand %2")
        .arg(numberText(qso.frequency),
             std::isnan(qso.digiBand) ? QStringLiteral("empty") : numberText(qso.digiBand));
}

QString timeText(int minute) {
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// A candidate with the sort key of its rank.
struct Ranked {
    int loosened = 0;
    int distance = 0; // a QSO without a time after every one with a time
    Candidate candidate;
};

Wanted wantedOf(const ReportQso& record) {
    Wanted wanted;
    wanted.call = record.call.trimmed().toUpper();
    wanted.core = CoreOfCall(wanted.call);
    wanted.day = record.qsoDate.toJulianDay();
    wanted.minute = MinuteOfDay(record.timeOn);
    wanted.band = record.bandKnown ? FreqToBand(record.band).value_or(QString())
                                   : record.band.trimmed().toUpper();
    wanted.mode = record.mode.trimmed();
    return wanted;
}

// The QSO as a candidate with the rules it needed loosened, or none when it is no candidate.
// The index has found it by the core of the call and the date.
std::optional<Ranked> judge(const Wanted& wanted, const QString& table, const CandidateIndex& index,
                            const CandidateIndex::Qso& qso, const ModeGroups& modeGroups) {
    if (index.bandOf(qso) != wanted.band)
        return std::nullopt;
    const std::optional<int> apart = minutesApart(wanted, qso);
    const ModeRelation modes = modeGroups.relation(index.modeOf(qso), wanted.mode);
    if (!apart || modes == ModeRelation::Unrelated)
        return std::nullopt;

    Candidate candidate{.table = table,
                        .key = qso.key,
                        .call = index.callOf(qso).toString(),
                        .date = QDate::fromJulianDay(qso.day),
                        .time = qso.minute >= 0 ? timeText(qso.minute) : QString(),
                        .band = index.bandOf(qso),
                        .mode = index.modeOf(qso),
                        .loosened = {},
                        .reasons = {},
                        .minutesApart = *apart};
    const auto loosen = [&](LooseRule rule, const QString& reason) {
        candidate.loosened |= rule;
        candidate.reasons << reason;
    };
    if (const QString parts = CallDifference(wanted.call, wanted.core, index.callOf(qso),
                                             CallCore{qso.coreStart, qso.coreSize});
        !parts.isEmpty())
        loosen(LooseRule::Call, QStringLiteral("same call without ") + parts);
    if (qso.day != wanted.day)
        loosen(LooseRule::Date,
               QStringLiteral("logged on the %1 UTC day, %2 min apart")
                   .arg(qso.day > wanted.day ? QStringLiteral("next") : QStringLiteral("previous"))
                   .arg(*apart));
    if (qso.bandSource != BandSource::DigiBand)
        loosen(LooseRule::Band, bandReason(index, qso));
    if (modes != ModeRelation::Equal)
        loosen(LooseRule::Mode,
               QStringLiteral("same mode group: %1 ~ %2").arg(candidate.mode, wanted.mode));
    if (candidate.reasons.isEmpty())
        candidate.reasons << QStringLiteral("same call, date, band and mode");

    const int loosened = std::popcount(unsigned(candidate.loosened.toInt()));
    const int distance = *apart < 0 ? std::numeric_limits<int>::max() : *apart;
    return Ranked{loosened, distance, std::move(candidate)};
}

} // namespace

QString ConfirmedFlagOf(ReportForm form) {
    return form == ReportForm::Lotw ? QStringLiteral("LoTWRec") : QStringLiteral("QSLReceQSLcc");
}

CandidateFinder::CandidateFinder(LogDatabase& database, const QString& logSet, ReportForm form,
                                 const FrequencyFlags& frequencyFlags, ModeGroups modes)
    : modes_(std::move(modes)) {
    const QStringList tables = database.tablesOfLogSet(logSet);
    if (tables.isEmpty())
        throw Error(QStringLiteral("The log set \"%1\" of the current log holds no log, so no "
                                   "likely QSO can be looked up. Check the log's settings in "
                                   "Morvex_Log.")
                        .arg(logSet));
    // A log listed twice in the set is read once: its QSOs are offered once.
    QStringList read;
    for (const QString& table : tables) {
        if (read.contains(table, Qt::CaseInsensitive))
            continue;
        read << table;
        logs_.push_back(
            Log{table, CandidateIndex(database, table, ConfirmedFlagOf(form), frequencyFlags)});
    }
}

QList<Candidate> CandidateFinder::candidatesFor(const ReportQso& record) const {
    const Wanted wanted = wantedOf(record);
    if (!record.qsoDate.isValid() || wanted.core.size == 0 || wanted.band.isEmpty())
        return {};
    std::vector<Ranked> found;
    for (const Log& log : logs_) {
        for (const CandidateIndex::Qso& qso :
             log.index.near(wanted.coreCall(), wanted.day - 1, wanted.day + 1)) {
            if (std::optional<Ranked> ranked = judge(wanted, log.table, log.index, qso, modes_))
                found.push_back(std::move(*ranked));
        }
    }
    // Stable, so that equal ranks keep the order of the logs in the set and of date and time.
    std::stable_sort(found.begin(), found.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(a.loosened, a.distance) < std::tie(b.loosened, b.distance);
    });
    QList<Candidate> best;
    for (Ranked& ranked : found) {
        if (best.size() == maxCandidates)
            break;
        best.append(std::move(ranked.candidate));
    }
    return best;
}

} // namespace qslsync
