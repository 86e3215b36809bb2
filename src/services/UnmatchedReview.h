#pragma once

// The confirmations a download could not match, resolved in place: the download keeps them and
// asks the window "Unmatched confirmations" to show them; the window shows each with the QSOs of
// the log set it most likely names (CandidateFinder), and confirms the QSOs the user ticks with
// the download's own row action, as one journaled run.

#include "ConfirmationDownload.h"
#include "adif/CandidateFinder.h"
#include "adif/ReportQso.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <map>

namespace qslsync {

struct WorkflowContext;

// After the download has written its list file: keeps the confirmations listed there for the
// window (UnmatchedList.h) and, when there are any, asks the window to show them. An empty list
// empties the kept one.
void OfferUnmatched(WorkflowContext& context, ReportForm form, const QList<ReportQso>& listed);

// An unmatched confirmation and its likely QSOs, best first.
struct UnmatchedConfirmation {
    ReportForm form = ReportForm::Lotw;
    // The log set it was matched against and its candidates come from.
    QString logSet;
    ReportQso confirmation;
    QList<Candidate> candidates;
};

// The service's kept unmatched confirmations, each with its candidates in the current log set.
// Throws Error when the kept list cannot be read, when it was made for another log set than the
// current log's, or when a log of the set cannot be read.
QList<UnmatchedConfirmation> ReviewUnmatched(WorkflowContext& context, ReportForm form);

// A QSO the user ticked for a confirmation.
struct TickedCandidate {
    ReportForm form = ReportForm::Lotw;
    QString logSet;
    ReportQso confirmation;
    Candidate candidate;
};

struct ConfirmOutcome {
    // The QSOs the row action was applied to.
    int confirmed = 0;
    // The confirmations resolved by it, by service: taken out of the kept lists and the list
    // files.
    std::map<ReportForm, QList<ReportQso>> resolved;
    // The ticked QSOs left alone since they are gone or no longer show the call and date they
    // were offered with: "N0CALL 2026-03-01 in Log_Main".
    QStringList leftAlone;
};

// Applies to each ticked QSO exactly what the download of its service applies to a match (LoTW:
// the flag, the date of confirmation and the fields the copy boxes ask for; eQSL: its flag), all
// in one journaled run, then takes the confirmations resolved out of the kept lists and the list
// files, and shows the result in the run's result line. Throws Error, before anything changes,
// when the current log set is not the one the QSOs were offered from.
ConfirmOutcome ConfirmTicked(WorkflowContext& context, const QList<TickedCandidate>& ticked);

// "Confirmed: N QSO", the result line of a confirmation in place.
QString ConfirmedText(const ConfirmOutcome& outcome);

} // namespace qslsync
