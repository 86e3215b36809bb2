#include "ConsoleUi.h"

#include "ConsoleOutput.h"
#include "core/Clock.h"
#include "hostlog/HostConfig.h"
#include "services/ClubLogUpload.h"

namespace qslsync {

namespace {

constexpr std::uint32_t progressEveryMs = 1000;

} // namespace

ConsoleUi::ConsoleUi(ConsoleOutput& output, const HostConfig& config, const Inputs& inputs)
    : output_(output), config_(config), inputs_(inputs), source_(QStringLiteral("qslsync")) {}

void ConsoleUi::beginWorkflow(const QString& name) {
    source_ = name;
    failed_ = false;
    lastProgress_ = 0;
    lastProgressTick_ = Clock::current().tickCount();
}

void ConsoleUi::write(const QString& kind, const QString& text) {
    const QString line =
        source_ + QStringLiteral(": ") + kind + QStringLiteral(": ") + OneLine(text);
    if (kind == QLatin1String("warning") || kind == QLatin1String("error"))
        output_.writeError(line);
    else
        output_.writeOutput(line);
}

void ConsoleUi::info(const QString& text) {
    write(QStringLiteral("info"), text);
}

void ConsoleUi::warning(const QString& text) {
    write(QStringLiteral("warning"), text);
}

void ConsoleUi::error(const QString& text) {
    failed_ = true;
    write(QStringLiteral("error"), text);
}

// A progress line at most once a second, and only when the figure moved on from the last line
// (from 0 at the start): a short workflow prints none.
void ConsoleUi::setProgress(int percent) {
    const std::uint32_t now = Clock::current().tickCount();
    if (percent == lastProgress_ || now - lastProgressTick_ < progressEveryMs)
        return;
    lastProgress_ = percent;
    lastProgressTick_ = now;
    write(QStringLiteral("progress"), QStringLiteral("%1%").arg(percent));
}

// The window shows the log's name as its caption, and the steps of a download for a while.
void ConsoleUi::setCaption(const QString& caption) {
    if (!caption.isEmpty() && caption != config_.logName)
        info(caption);
}

void ConsoleUi::setResult(ResultLabel, const QString& text) {
    if (!text.isEmpty())
        info(text);
}

void ConsoleUi::showMessage(MessageIcon icon, const QString& text) {
    switch (icon) {
    case MessageIcon::Information:
        info(text);
        return;
    case MessageIcon::Warning:
        failed_ = true;
        warning(text);
        return;
    case MessageIcon::Error:
        error(text);
        return;
    case MessageIcon::None:
        break;
    }
    // A box without an icon tells that a log could not be searched for a confirmation, which
    // may then have been left unmarked.
    failed_ = true;
    warning(text);
}

DownloadInputs ConsoleUi::downloadInputs(SinceDate which) {
    // A run from the command line never limits a download to an interval.
    DownloadInputs inputs;
    inputs.since = which == SinceDate::Lotw ? inputs_.lotwSince : inputs_.eqslSince;
    inputs.matchWithinModeGroup =
        which == SinceDate::Lotw ? inputs_.lotwModeGroup : inputs_.eqslModeGroup;
    return inputs;
}

void ConsoleUi::setSinceDate(SinceDate which, const QDate& date) {
    (which == SinceDate::Lotw ? inputs_.lotwSince : inputs_.eqslSince) = date;
    info(QStringLiteral("The since date is now %1.").arg(date.toString(Qt::ISODate)));
}

bool ConsoleUi::confirmPreview(const ChangePreview& preview) {
    info(QStringLiteral("%1 changes are applied without a preview.").arg(preview.changes.size()));
    return true;
}

// The window shows Club Log's answer in its info window; only an accepted upload reads so.
void ConsoleUi::addClubLogInfoLine(const QString& line) {
    if (line == ClubLogUploadOkLine())
        info(line);
    else
        error(line);
}

} // namespace qslsync
