/*
 * Drives the matching of a downloaded confirmation report against the log. Each report line is
 * parsed, normalised and matched, and the form's action runs on each matched row. Progress is
 * updated and events are pumped for every line. Helpers turn HTTP answers into bodies or warnings
 * and format the result line.
 */
#include "ConfirmationDownload.h"

#include "HttpClient.h"
#include "WorkflowContext.h"
#include "adif/ReportMatcher.h"
#include "core/EventPump.h"

namespace qslsync {

std::optional<QByteArray> BodyOrWarning(WorkflowUi& ui, const HttpAnswer& answer,
                                        const QString& unreached, const QString& refused) {
    // Each message template takes one argument: the HTTP status when a reply arrived, else the
    // failure text.
    if (answer.isOk())
        return answer.body;
    ui.showMessage(MessageIcon::Warning,
                   answer.arrived ? refused.arg(answer.status) : unreached.arg(answer.failure));
    return std::nullopt;
}

void MatchConfirmations(WorkflowContext& context, ReportForm form, const QStringList& lines,
                        const ConfirmationAction& action, MatchOutcome& outcome) {
    WorkflowUi& ui = context.ui;
    ReportMatcher matcher(
        context.database, context.config.log.logSet, form,
        [&ui](const QString& message) { ui.showMessage(MessageIcon::None, message); });
    // ReadReportLine fills this record and returns true only when it is complete, so the record
    // persists across lines until then. onRow captures it by reference.
    ReportQso confirmation;
    const RowAction onRow = [&](QsoResult& row) { action(confirmation, row); };
    EventPump handleEvents;
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (ReadReportLine(form, confirmation, lines.at(i))) {
            NormaliseReportQso(confirmation, form);
            if (matcher.match(confirmation, onRow))
                ++outcome.confirmed;
            else
                outcome.unmatched.append(confirmation);
            confirmation.clear();
        }
        // Progress and event handling run for every line, including lines that complete no record.
        ui.setProgress(LineProgress(i, n));
        handleEvents();
    }
}

QStringList UnmatchedLines(const QList<ReportQso>& confirmations) {
    EventPump handleEvents;
    QStringList lines;
    lines.reserve(confirmations.size());
    for (const ReportQso& confirmation : confirmations) {
        lines.append(UnmatchedLine(confirmation));
        handleEvents();
    }
    return lines;
}

QString ShowConfirmed(WorkflowUi& ui, ResultLabel label, int confirmed) {
    MatchOutcome outcome;
    outcome.confirmed = confirmed;
    return ShowConfirmed(ui, label, outcome);
}

QString ShowConfirmed(WorkflowUi& ui, ResultLabel label, const MatchOutcome& outcome) {
    QString line = QStringLiteral("Confirmed: %1 QSO").arg(outcome.confirmed);
    if (outcome.byModeGroup > 0)
        line += QStringLiteral(", %1 by mode group").arg(outcome.byModeGroup);
    ui.setResult(label, line);
    return line;
}

int LineProgress(qsizetype i, qsizetype n) {
    // Compatibility: the last line, not the end of the file, gives 100.
    if (n <= 1)
        return 100;
    return static_cast<int>(i * 100 / (n - 1));
}

} // namespace qslsync
