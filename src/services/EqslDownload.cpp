#include "EqslDownload.h"

#include "ConfirmationDownload.h"
#include "HttpClient.h"
#include "ModeGroupMatch.h"
#include "PreviewableRun.h"
#include "ServiceAddresses.h"
#include "SinceDate.h"
#include "UnmatchedReview.h"
#include "WorkflowContext.h"
#include "core/AppPaths.h"
#include "core/Error.h"
#include "core/EventPump.h"
#include "core/TextEditor.h"
#include "core/TextFiles.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/RefreshHostLog.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace qslsync {

namespace {

const QString keptDate = QStringLiteral("The since date stays as it was.");

// Callsigns whose unmatched confirmations are not listed: whole lines of ignore.txt, compared
// without regard to case and without trimming.
class IgnoreList {
public:
    IgnoreList() {
        const QString path = ProgramFile(QStringLiteral("ignore.txt"));
        if (QFile::exists(path))
            calls_ = ReadTextLines(path);
    }
    bool contains(const QString& call) const {
        return std::any_of(calls_.begin(), calls_.end(), [&](const QString& line) {
            return line.compare(call, Qt::CaseInsensitive) == 0;
        });
    }

private:
    QStringList calls_;
};

// What eQSL says instead of a link, as plain text ("Error: No such Username/Password found");
// empty when the page says nothing known.
QString eqslRefusal(const QStringList& page) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (QString line : page) {
        line = line.replace(tag, QStringLiteral(" ")).simplified();
        for (const QLatin1String start :
             {QLatin1String("Error:"), QLatin1String("You can only download")}) {
            if (const qsizetype at = line.indexOf(start); at >= 0)
                return line.mid(at);
        }
    }
    return {};
}

// No inbox link: true when eQSL has nothing new; false, after saying so, when it refused the
// request.
bool saysNothingNew(WorkflowUi& ui, const QStringList& page) {
    // Compatibility: eQSL's answer without new confirmations is told by its text.
    if (std::any_of(page.begin(), page.end(), [](const QString& line) {
            return line.contains(QLatin1String("You have no log entries"));
        }))
        return true;
    const QString refusal = eqslRefusal(page);
    ui.showMessage(
        MessageIcon::Warning,
        refusal.isEmpty()
            ? QStringLiteral("eQSL answered without a link to the inbox file. %1").arg(keptDate)
            : QStringLiteral("eQSL did not send the inbox. It answered: %1\n%2")
                  .arg(refusal, keptDate));
    return false;
}

// Marks a found QSO as confirmed by eQSL, unless it is already.
void markConfirmed(const ReportQso&, QsoResult& row) {
    if (row.boolean(QStringLiteral("QSLReceQSLcc")))
        return;
    row.edit();
    row.setBoolean(QStringLiteral("QSLReceQSLcc"), true);
    row.post();
}

// The unmatched confirmations that are listed: those with a call not on the ignore list.
QList<ReportQso> listedUnmatched(const QList<ReportQso>& unmatched, const IgnoreList& ignored) {
    QList<ReportQso> listed;
    for (const ReportQso& confirmation : unmatched) {
        if (!confirmation.call.isEmpty() && !ignored.contains(confirmation.call))
            listed.append(confirmation);
    }
    return listed;
}

// The inbox as it arrived: its lines, none when eQSL said there is nothing new. It arrived when
// it was read to its end, or eQSL said there is nothing new: only then may the since date move.
struct Inbox {
    bool arrived = false;
    std::optional<QStringList> lines;
};

// Fetches the inbox through eQSL's answer page and keeps a copy of it in the Download folder.
Inbox fetchInbox(WorkflowContext& context, const QUrl& address) {
    WorkflowUi& ui = context.ui;
    const HttpClient client(context.services);
    const std::optional<QByteArray> pageBody = BodyOrWarning(
        ui, client.get(address),
        QStringLiteral("Error\nThe eQSL inbox page could not be fetched: %1. ") + keptDate,
        QStringLiteral("eQSL did not send the inbox page (HTTP status %1). ") + keptDate);
    if (!pageBody)
        return {};
    const QStringList page = SplitLines(DecodeText(*pageBody));
    const std::optional<QString> link = EqslLinkPath(page);
    if (!link)
        return {saysNothingNew(ui, page), std::nullopt};

    const std::optional<QByteArray> inbox = BodyOrWarning(
        ui, client.get(EqslFileAddress(context.services, *link)),
        QStringLiteral("The eQSL inbox file could not be fetched: %1. ") + keptDate,
        QStringLiteral("eQSL did not send the inbox file (HTTP status %1). ") + keptDate);
    if (!inbox)
        return {};
    EventPump handleEvents;
    const QStringList lines = SplitLines(DecodeText(*inbox), &handleEvents);
    WriteTextLines(context.config.installPath + QStringLiteral("Download/updateeQSLcc.adi"), lines);
    return {true, lines};
}

} // namespace

ConfirmationAction EqslConfirmationAction() {
    return markConfirmed;
}

void RunEqslDownload(WorkflowContext& context) {
    WorkflowUi& ui = context.ui;
    const LogSettings& log = context.config.log;
    ui.setProgress(0);
    ui.setResult(ResultLabel::Eqsl, QString());
    // Compatibility: only a log without both an eQSL user name and a password is refused.
    if (log.eqslUser.isEmpty() && log.eqslPassword.isEmpty()) {
        ui.showMessage(MessageIcon::Warning,
                       QStringLiteral("Not eQSLcc login or eQSLcc password in Morvex_Log."));
        return;
    }
    const DownloadInputs inputs = ui.downloadInputs(SinceDate::Eqsl);
    const QUrl address = EqslInboxAddress(context.services, log.eqslUser, log.eqslPassword, inputs);
    const IgnoreList ignored;

    Inbox inbox = fetchInbox(context, address);
    if (!inbox.arrived) {
        ShowConfirmed(ui, ResultLabel::Eqsl, 0);
        RefreshHostLog();
        return;
    }
    // Begun once the inbox is saved, before the first change to the log.
    PreviewableRun run(context, QStringLiteral("eQSL Download"), inputs.preview);
    // The result line shows the count whatever ended the run, also an error after some QSOs
    // were marked already.
    MatchOutcome outcome;
    try {
        if (inbox.lines) {
            MatchConfirmations(context, ReportForm::Eqsl, *inbox.lines, markConfirmed, outcome);
            // The inbox's lines are the most memory the run holds, and nothing after this reads
            // them.
            *inbox.lines = QStringList();
            MatchWithinModeGroup(context, ReportForm::Eqsl, inputs, markConfirmed, outcome);
        }
        const QList<ReportQso> listed = listedUnmatched(outcome.unmatched, ignored);
        const QStringList unmatched = UnmatchedLines(listed);
        // Also with nothing new: the since date moves only after "Apply".
        if (!run.confirm(unmatched)) {
            ui.setResult(ResultLabel::Eqsl, PreviewClosedText());
            return;
        }
        if (inbox.lines) {
            ShowListInTextEditor(unmatched, QStringLiteral("eQSLErrorList.txt"));
            OfferUnmatched(context, ReportForm::Eqsl, listed);
        }
    } catch (...) {
        ShowConfirmed(ui, ResultLabel::Eqsl, outcome.confirmed);
        throw;
    }
    const QString result = ShowConfirmed(ui, ResultLabel::Eqsl, outcome);
    MoveSinceDate(run.run(), ui, SinceDate::Eqsl, inputs, QStringLiteral("eQSLDate_Date"));
    run.finish(result);
    RefreshHostLog();
}

void OpenIgnoreList() {
    const QString path = ProgramFile(QStringLiteral("ignore.txt"));
    if (!QFile::exists(path)) {
        QFile file(path);
        // NewOnly: a list written meanwhile is never emptied.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFile::exists(path))
            throw Error(QStringLiteral("Cannot create the ignore list \"%1\": %2.")
                            .arg(path, file.errorString()));
    }
    OpenInTextEditor(path);
}

} // namespace qslsync
