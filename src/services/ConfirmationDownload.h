#pragma once

#include "WorkflowUi.h"
#include "adif/ReportQso.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qslsync {

class QsoResult;
struct HttpAnswer;
struct WorkflowContext;

// The steps the LoTW and the eQSL download share. Both read as: fetch; on failure say so, keep the
// since date and finish; read the lines; match them; list what matched nothing; show the result
// line; move the since date; refresh the host logger.

// The body of an answer with status 200. Otherwise none, after a warning: unreached with %1 the
// reason no answer came, or refused with %1 the status that came instead.
std::optional<QByteArray> BodyOrWarning(WorkflowUi& ui, const HttpAnswer& answer,
                                        const QString& unreached, const QString& refused);

// What a download does with each row found for a confirmation: mark it confirmed, copy fields.
// It may edit and post the row.
using ConfirmationAction = std::function<void(const ReportQso& confirmation, QsoResult& row)>;

// What the confirmations of a report came to.
struct MatchOutcome {
    // The confirmations that matched a QSO in at least one log of the set.
    int confirmed = 0;
    // Of those, the ones confirmed within the mode group (MatchWithinModeGroup).
    int byModeGroup = 0;
    // Those that matched none, in report order.
    QList<ReportQso> unmatched;
};

// Reads the report's lines in its form, searches each confirmation in every log of the current
// log set and hands every row found to the action; the progress bar follows the lines and
// window events are handled meanwhile. outcome is filled as the lines are read, so what was
// confirmed is known also when an error ends the loop. Throws Error before the first line when
// the log set holds no log.
void MatchConfirmations(WorkflowContext& context, ReportForm form, const QStringList& lines,
                        const ConfirmationAction& action, MatchOutcome& outcome);

// The lines of the list of unmatched confirmations.
QStringList UnmatchedLines(const QList<ReportQso>& confirmations);

// Shows the result line of a download, "Confirmed: <count> QSO", and gives it.
QString ShowConfirmed(WorkflowUi& ui, ResultLabel label, int confirmed);
// The same, followed by ", <count> by mode group" when some were confirmed within the mode group.
QString ShowConfirmed(WorkflowUi& ui, ResultLabel label, const MatchOutcome& outcome);

// The progress after line i of n: i * 100 / (n - 1), so the last line gives 100, also for a
// file of one line.
int LineProgress(qsizetype i, qsizetype n);

} // namespace qslsync
