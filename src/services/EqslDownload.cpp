#include "EqslDownload.h"

#include "DownloadAddresses.h"
#include "HttpClient.h"
#include "MatchConfirmations.h"
#include "SinceDate.h"
#include "WorkflowContext.h"
#include "adif/ReportMatcher.h"
#include "core/AppPaths.h"
#include "core/Error.h"
#include "core/EventPump.h"
#include "core/TextEditor.h"
#include "core/TextFiles.h"
#include "hostlog/LogDatabase.h"
#include "hostlog/RefreshHostLog.h"

#include <QCoreApplication>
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
QString EqslRefusal(const QStringList& page) {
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

// Marks the first found QSO of a log as confirmed by eQSL, unless it is already.
void MarkConfirmed(QsoResult& row) {
    if (row.boolean(QStringLiteral("QSLReceQSLcc")))
        return;
    row.edit();
    row.setBoolean(QStringLiteral("QSLReceQSLcc"), true);
    row.post();
}

class InboxDownload {
public:
    InboxDownload(WorkflowContext& context, const QUrl& base, const DownloadInputs& inputs)
        : context_(context), base_(base), inputs_(inputs) {}

    int confirmed() const { return confirmed_; }

    // Fetches the answer page, then the inbox file it links, and marks the QSOs. True when the
    // inbox arrived and was read to its end, or eQSL said there is nothing new: only then may
    // the since date move.
    bool run() {
        WorkflowUi& ui = context_.ui;
        const HostConfig& config = context_.config;
        HttpClient client(context_.services);
        client.contentType = QStringLiteral("text/xml");
        client.protocolVersion = QStringLiteral("1.1");

        if (!client.perform(
                QStringLiteral("GET"),
                EqslInboxAddress(base_, config.log.eqslUser, config.log.eqslPassword, inputs_))) {
            ui.showMessage(MessageIcon::Warning,
                           QStringLiteral("Error\nThe eQSL inbox page could not be fetched: %1. %2")
                               .arg(client.lastErrorText(), keptDate));
            return false;
        }
        if (client.statusCode() != 200) {
            ui.showMessage(MessageIcon::Warning,
                           QStringLiteral("eQSL did not send the inbox page (HTTP status %1). %2")
                               .arg(client.statusCode())
                               .arg(keptDate));
            return false;
        }
        const QStringList page = SplitLines(DecodeText(client.body()));
        const std::optional<QString> link = EqslLinkPath(page);
        if (!link)
            return nothingNew(page);

        client.reset();
        if (!client.perform(QStringLiteral("GET"), EqslFileAddress(base_, *link))) {
            ui.showMessage(MessageIcon::Warning,
                           QStringLiteral("The eQSL inbox file could not be fetched: %1. %2")
                               .arg(client.lastErrorText(), keptDate));
            return false;
        }
        if (client.statusCode() != 200) {
            ui.showMessage(MessageIcon::Warning,
                           QStringLiteral("eQSL did not send the inbox file (HTTP status %1). %2")
                               .arg(client.statusCode())
                               .arg(keptDate));
            return false;
        }
        EventPump handleEvents;
        const QStringList lines = SplitLines(DecodeText(client.body()), &handleEvents);
        WriteTextLines(config.installPath + QStringLiteral("Download/updateeQSLcc.adi"), lines);
        markConfirmations(lines);
        return true;
    }

private:
    // No inbox link: eQSL has nothing new, or it refused the request.
    bool nothingNew(const QStringList& page) {
        if (std::any_of(page.begin(), page.end(), [](const QString& line) {
                return line.contains(QLatin1String("You have no log entries"));
            }))
            return true;
        const QString refusal = EqslRefusal(page);
        context_.ui.showMessage(
            MessageIcon::Warning,
            refusal.isEmpty()
                ? QStringLiteral("eQSL answered without a link to the inbox file. %1").arg(keptDate)
                : QStringLiteral("eQSL did not send the inbox. It answered: %1\n%2")
                      .arg(refusal, keptDate));
        return false;
    }

    void markConfirmations(const QStringList& lines) {
        WorkflowUi& ui = context_.ui;
        ReportMatcher matcher(
            context_.database, context_.config.log.logSet, ReportForm::Eqsl,
            [&](const QString& message) { ui.showMessage(MessageIcon::None, message); });
        QStringList unmatched;
        ReportQso record;
        const qsizetype n = lines.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (ReadEqslLine(record, lines.at(i))) {
                NormaliseReportQso(record, ReportForm::Eqsl);
                if (matcher.match(record, MarkConfirmed))
                    ++confirmed_;
                else if (!record.call.isEmpty() && !ignored_.contains(record.call))
                    unmatched.append(UnmatchedLine(record));
            }
            ui.setProgress(LineProgress(i, n));
            QCoreApplication::processEvents();
        }
        ShowListInTextEditor(unmatched, QStringLiteral("eQSLErrorList.txt"));
    }

    WorkflowContext& context_;
    QUrl base_;
    DownloadInputs inputs_;
    IgnoreList ignored_;
    int confirmed_ = 0;
};

} // namespace

void RunEqslDownload(WorkflowContext& context) {
    WorkflowUi& ui = context.ui;
    ui.setProgress(0);
    ui.setResult(ResultLabel::Eqsl, QString());
    if (context.config.log.eqslUser.isEmpty() && context.config.log.eqslPassword.isEmpty()) {
        ui.showMessage(MessageIcon::Warning,
                       QStringLiteral("Not eQSLcc login or eQSLcc password in Morvex_Log."));
        return;
    }

    const DownloadInputs inputs = ui.downloadInputs(SinceDate::Eqsl);
    InboxDownload download(
        context, ServiceSettings::checkedBase(context.services.eqsl, QStringLiteral("eQSL")),
        inputs);
    // The result line shows the count whatever ended the run, also an error after some QSOs
    // were marked already.
    const auto showConfirmed = [&] {
        ui.setResult(ResultLabel::Eqsl,
                     QStringLiteral("Confirmed: %1 QSO").arg(download.confirmed()));
    };
    bool arrived = false;
    try {
        arrived = download.run();
    } catch (...) {
        showConfirmed();
        throw;
    }
    showConfirmed();
    if (arrived)
        MoveSinceDate(ui, SinceDate::Eqsl, inputs, QStringLiteral("eQSLDate_Date"));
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
