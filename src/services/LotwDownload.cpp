#include "LotwDownload.h"

#include "ConfirmationDownload.h"
#include "CountyColumn.h"
#include "HttpClient.h"
#include "LotwReportMarks.h"
#include "ModeGroupMatch.h"
#include "PreviewableRun.h"
#include "ServiceAddresses.h"
#include "SinceDate.h"
#include "UnmatchedReview.h"
#include "UploadCheck.h"
#include "WorkflowContext.h"
#include "core/Clock.h"
#include "core/Delay.h"
#include "core/Error.h"
#include "core/EventPump.h"
#include "core/TextEditor.h"
#include "core/TextFiles.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/RefreshHostLog.h"

#include <QFile>
#include <algorithm>
#include <memory>

namespace qslsync {

namespace {

// Asks LoTW for the report and saves its body byte for byte into the report file, which is
// created empty first so that no earlier report can pass for this one. The report's lines; none
// after telling the user what failed.
std::optional<QStringList> fetchReport(WorkflowContext& context, const QUrl& address,
                                       const QString& reportPath) {
    WorkflowUi& ui = context.ui;
    QFile report(reportPath);
    const auto fail = [&] {
        throw Error(QStringLiteral("Cannot write the LoTW report file \"%1\": %2. Check that the "
                                   "Download folder of Morvex_Log exists and is writable.")
                        .arg(reportPath, report.errorString()));
    };
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail();
    ui.setCaption(QStringLiteral("Waiting download report"));
    const HttpAnswer answer = HttpClient(context.services).get(address);
    // An error page is no report: it is not saved, so the report file stays empty.
    if (answer.isOk() && (report.write(answer.body) != answer.body.size() || !report.flush()))
        fail();
    report.close();

    ui.setCaption(QStringLiteral("File download"));
    Delay(1000);
    ui.setCaption(context.config.logName);

    const QString stays = QStringLiteral(". The since date stays as it was; try again later.");
    const std::optional<QByteArray> body = BodyOrWarning(
        ui, answer, QStringLiteral("The LoTW report could not be fetched: %1") + stays,
        QStringLiteral("The LoTW report could not be fetched: LoTW answered with HTTP status %1") +
            stays);
    if (!body)
        return std::nullopt;
    EventPump handleEvents;
    return SplitLines(DecodeText(*body), &handleEvents);
}

// Marks a found QSO as confirmed by LoTW and copies what the copy boxes ask for.
void markConfirmed(WorkflowUi& ui, const CountyColumn& countyColumn, const ReportQso& confirmation,
                   QsoResult& row) {
    // Compatibility: a QSO marked already stays as it is, its date of confirmation too.
    if (row.boolean(QStringLiteral("LoTWRec")))
        return;
    // The boxes may change while the report is read; each row takes them as they are now.
    const CopyOptions copy = ui.copyOptions();
    const QString county = copy.county && !confirmation.county.isEmpty()
                               ? countyColumn.checked(copy.countyField)
                               : QString();
    row.edit();
    row.setBoolean(QStringLiteral("LoTWRec"), true);
    row.setDateTime(QStringLiteral("LoTWRecDate"), Clock::current().nowUtc());
    if (copy.grid && !confirmation.grid.isEmpty())
        row.setText(QStringLiteral("Grid"), confirmation.grid);
    // Compatibility: a state already written with "-" holds more than the report's state gives;
    // it stays.
    if (copy.state && !confirmation.state.isEmpty() &&
        !row.text(QStringLiteral("State")).contains(QLatin1Char('-')))
        row.setText(QStringLiteral("State"), confirmation.state);
    if (copy.iota && !confirmation.iota.isEmpty())
        row.setText(QStringLiteral("IOTA"), confirmation.iota);
    if (!county.isEmpty())
        row.setText(county, confirmation.county);
    row.post();
}

bool anyLineContains(const QStringList& lines, const QString& text,
                     Qt::CaseSensitivity sensitivity = Qt::CaseSensitive) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.contains(text, sensitivity); });
}

// The end mark closes a report: it is looked for from the last line back, which on a report of
// hundreds of thousands of lines takes a few steps instead of a pass over all of them.
bool hasEndMark(const QStringList& lines) {
    return std::any_of(lines.rbegin(), lines.rend(), [](const QString& line) {
        return line.contains(lotwReportEnd, Qt::CaseInsensitive);
    });
}

// Only a report that arrived whole lets the since date move: after an error page or a report
// cut short, the confirmations since that date are still to come. False, after saying what is
// wrong, for anything else.
bool isCompleteReport(WorkflowUi& ui, const QStringList& lines) {
    if (!anyLineContains(lines, lotwReportHeader)) {
        ui.showMessage(MessageIcon::Warning,
                       QStringLiteral("The file does not appear to be an ARRL LoTW ADIF file."));
        // Compatibility: LoTW's answer to a wrong login is told by its text, in any case.
        if (anyLineContains(lines, lotwLoginRefused, Qt::CaseInsensitive))
            ui.showMessage(MessageIcon::Warning, lotwLoginRefusedAdvice);
        return false;
    }
    // A report cut short may still arrive as a whole HTTP answer; only its end mark tells.
    if (!hasEndMark(lines)) {
        ui.showMessage(MessageIcon::Warning,
                       QStringLiteral("The LoTW report arrived incomplete: it ends before its end "
                                      "mark %1. The confirmations it holds were handled; the "
                                      "since date stays as it was, so the next download asks "
                                      "for the rest again.")
                           .arg(lotwReportEnd));
        return false;
    }
    return true;
}

} // namespace

ConfirmationAction LotwConfirmationAction(WorkflowContext& context) {
    auto countyColumn = std::make_shared<const CountyColumn>(
        context.database, context.database.tablesOfLogSet(context.config.log.logSet));
    if (const CopyOptions copy = context.ui.copyOptions(); copy.county)
        countyColumn->checked(copy.countyField);
    return [&ui = context.ui, countyColumn](const ReportQso& confirmation, QsoResult& row) {
        markConfirmed(ui, *countyColumn, confirmation, row);
    };
}

void RunLotwDownload(WorkflowContext& context) {
    WorkflowUi& ui = context.ui;
    const HostConfig& config = context.config;
    ui.setProgress(0);
    ui.setResult(ResultLabel::LotwDownload, QString());
    // Compatibility: only a log without both a LoTW user name and a password is refused.
    if (config.log.lotwUser.isEmpty() && config.log.lotwPassword.isEmpty()) {
        ui.showMessage(MessageIcon::Warning,
                       QStringLiteral("Not LoTW login or LoTW password in Morvex_Log."));
        return;
    }
    const DownloadInputs inputs = ui.downloadInputs(SinceDate::Lotw);
    const QUrl address =
        LotwReportAddress(context.services, config.log.lotwUser, config.log.lotwPassword, inputs);
    // A county field that is no column ends the run before any QSO is changed.
    const ConfirmationAction markFound = LotwConfirmationAction(context);

    std::optional<QStringList> lines = fetchReport(
        context, address, config.installPath + QStringLiteral("Download/lotwreport.adi"));
    if (!lines) {
        ShowConfirmed(ui, ResultLabel::LotwDownload, 0);
        RefreshHostLog();
        return;
    }
    // Begun once the report is saved, before the first change to the log.
    PreviewableRun run(context, QStringLiteral("LoTW Download"), inputs.preview);
    MatchOutcome outcome;
    MatchConfirmations(context, ReportForm::Lotw, *lines, markFound, outcome);
    const bool complete = isCompleteReport(ui, *lines);
    // The report's lines are the most memory the run holds, and nothing after this reads them.
    lines.reset();
    MatchWithinModeGroup(context, ReportForm::Lotw, inputs, markFound, outcome);
    const QStringList unmatched = UnmatchedLines(outcome.unmatched);
    if (!run.confirm(unmatched)) {
        ui.setResult(ResultLabel::LotwDownload, PreviewClosedText());
        return;
    }
    ShowListInTextEditor(unmatched, QStringLiteral("LoTWErrorList.txt"));
    OfferUnmatched(context, ReportForm::Lotw, outcome.unmatched);
    const QString result = ShowConfirmed(ui, ResultLabel::LotwDownload, outcome);
    if (complete)
        MoveSinceDate(run.run(), ui, SinceDate::Lotw, inputs, QStringLiteral("LotWDate_Date"));
    run.finish(result);
    RefreshHostLog();
    // One more request: whether LoTW has the QSOs uploaded. Its failure leaves the result above.
    CheckLotwUploads(context, UploadCheckStart::AfterDownload);
}

} // namespace qslsync
