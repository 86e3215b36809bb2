#include "LotwDownload.h"

#include "CountyColumn.h"
#include "DownloadAddresses.h"
#include "HttpClient.h"
#include "MatchConfirmations.h"
#include "SinceDate.h"
#include "WorkflowContext.h"
#include "adif/ReportMatcher.h"
#include "core/Clock.h"
#include "core/Delay.h"
#include "core/Error.h"
#include "core/EventPump.h"
#include "core/TextEditor.h"
#include "core/TextFiles.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/RefreshHostLog.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>

namespace qslsync {

namespace {

const QString reportHeader = QStringLiteral("ARRL Logbook of the World Status Report");
// The last line of every complete report.
const QString reportEnd = QStringLiteral("<APP_LoTW_EOF>");

// Asks LoTW for the report and saves its body byte for byte into the report file, which is
// created empty first so that no earlier report can pass for this one. The client's error text
// when the request failed; nothing when an answer arrived.
std::optional<QString> FetchReport(WorkflowContext& context, const QUrl& address,
                                   const QString& reportPath) {
    QFile report(reportPath);
    const auto fail = [&] {
        throw Error(QStringLiteral("Cannot write the LoTW report file \"%1\": %2. Check that the "
                                   "Download folder of Morvex_Log exists and is writable.")
                        .arg(reportPath, report.errorString()));
    };
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail();

    HttpClient client(context.services);
    client.contentType = QStringLiteral("text/xml");
    client.protocolVersion = QStringLiteral("1.1");
    context.ui.setCaption(QStringLiteral("Waiting download report"));
    if (!client.perform(QStringLiteral("GET"), address))
        return client.lastErrorText();
    // An error page is no report: it is not saved, so the report file stays empty.
    if (client.statusCode() != 200)
        return QStringLiteral("LoTW answered with HTTP status %1").arg(client.statusCode());
    if (report.write(client.body()) != client.body().size() || !report.flush())
        fail();
    return std::nullopt;
}

// Marks a found QSO as confirmed by LoTW and copies what the copy boxes ask for; a QSO already
// marked stays as it is.
void MarkConfirmed(WorkflowUi& ui, const CountyColumn& countyColumn, const ReportQso& record,
                   QsoResult& row) {
    if (row.boolean(QStringLiteral("LoTWRec")))
        return;
    // The boxes may change while the report is read; each row takes them as they are now.
    const CopyOptions copy = ui.copyOptions();
    const QString county = copy.county && !record.county.isEmpty()
                               ? countyColumn.checked(copy.countyField)
                               : QString();
    row.edit();
    row.setBoolean(QStringLiteral("LoTWRec"), true);
    row.setDateTime(QStringLiteral("LoTWRecDate"), Clock::current().nowUtc());
    if (copy.grid && !record.grid.isEmpty())
        row.setText(QStringLiteral("Grid"), record.grid);
    // A state already written with "-" holds more than the report's state gives; it stays.
    if (copy.state && !record.state.isEmpty() &&
        !row.text(QStringLiteral("State")).contains(QLatin1Char('-')))
        row.setText(QStringLiteral("State"), record.state);
    if (copy.iota && !record.iota.isEmpty())
        row.setText(QStringLiteral("IOTA"), record.iota);
    if (!county.isEmpty())
        row.setText(county, record.county);
    row.post();
}

} // namespace

void RunLotwDownload(WorkflowContext& context) {
    WorkflowUi& ui = context.ui;
    const HostConfig& config = context.config;
    ui.setProgress(0);
    ui.setResult(ResultLabel::LotwDownload, QString());
    int confirmed = 0;

    if (config.log.lotwUser.isEmpty() && config.log.lotwPassword.isEmpty()) {
        ui.showMessage(MessageIcon::Warning,
                       QStringLiteral("Not LoTW login or LoTW password in Morvex_Log."));
        return;
    }

    const DownloadInputs inputs = ui.downloadInputs(SinceDate::Lotw);
    const QUrl address = LotwReportAddress(
        ServiceSettings::checkedBase(context.services.lotw, QStringLiteral("LoTW")),
        config.log.lotwUser, config.log.lotwPassword, inputs);
    const QString reportPath = config.installPath + QStringLiteral("Download/lotwreport.adi");

    // A county field that is no column ends the run before any QSO is changed.
    const QStringList tables = context.database.tablesOfLogSet(config.log.logSet);
    const CountyColumn countyColumn(context.database, tables);
    if (const CopyOptions copy = ui.copyOptions(); copy.county)
        countyColumn.checked(copy.countyField);

    const std::optional<QString> failure = FetchReport(context, address, reportPath);
    ui.setCaption(QStringLiteral("File download"));
    Delay(1000);
    ui.setCaption(config.logName);

    EventPump handleEvents;
    const QStringList lines = ReadTextLines(reportPath, &handleEvents);
    QStringList unmatched;
    ReportMatcher matcher(
        context.database, config.log.logSet, ReportForm::Lotw,
        [&](const QString& message) { ui.showMessage(MessageIcon::None, message); });
    ReportQso record;
    const RowAction markConfirmed = [&](QsoResult& row) {
        MarkConfirmed(ui, countyColumn, record, row);
    };
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (ReadLotwLine(record, lines.at(i))) {
            NormaliseReportQso(record, ReportForm::Lotw);
            const bool matched = matcher.match(record, markConfirmed);
            if (matched)
                ++confirmed;
            else
                unmatched.append(UnmatchedLine(record));
            record.clear();
        }
        ui.setProgress(LineProgress(i, n));
        QCoreApplication::processEvents();
    }

    // Only a report that arrived whole and was read to its end lets the since date move: after
    // a failed request, an error page or a report cut short, the confirmations since that date
    // are still to come.
    const bool isReport = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.contains(reportHeader);
    });
    // A report cut short may still arrive as a whole HTTP answer; only its end mark tells.
    const bool isComplete = std::any_of(lines.rbegin(), lines.rend(), [](const QString& line) {
        return line.contains(reportEnd, Qt::CaseInsensitive);
    });
    if (failure) {
        ui.showMessage(MessageIcon::Warning,
                       QStringLiteral("The LoTW report could not be fetched: %1. The since date "
                                      "stays as it was; try again later.")
                           .arg(*failure));
    } else if (!isReport) {
        ui.showMessage(MessageIcon::Warning,
                       QStringLiteral("The file does not appear to be an ARRL LoTW ADIF file."));
        if (std::any_of(lines.begin(), lines.end(), [](const QString& line) {
                return line.contains(QLatin1String("Username/password incorrect"),
                                     Qt::CaseInsensitive);
            }))
            ui.showMessage(MessageIcon::Warning,
                           QStringLiteral("LoTW refused the user name or password. Check the "
                                          "LoTW login and password of this log in Morvex_Log."));
    } else if (!isComplete) {
        ui.showMessage(MessageIcon::Warning,
                       QStringLiteral("The LoTW report arrived incomplete: it ends before its end "
                                      "mark %1. The confirmations it holds were handled; the "
                                      "since date stays as it was, so the next download asks "
                                      "for the rest again.")
                           .arg(reportEnd));
    }

    ShowListInTextEditor(unmatched, QStringLiteral("LoTWErrorList.txt"));
    ui.setResult(ResultLabel::LotwDownload, QStringLiteral("Confirmed: %1 QSO").arg(confirmed));
    if (!failure && isReport && isComplete)
        MoveSinceDate(ui, SinceDate::Lotw, inputs, QStringLiteral("LotWDate_Date"));
    RefreshHostLog();
}

} // namespace qslsync
