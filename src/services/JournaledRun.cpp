#include "JournaledRun.h"

#include "SinceDate.h"
#include "WorkflowContext.h"
#include "core/Error.h"
#include "hostlog/DayNumber.h"
#include "hostlog/LogDatabase.h"

#include <exception>

namespace qslsync {

namespace {

qint64 beginRun(WorkflowContext& context, const QString& workflow, qint64 undoes) {
    if (context.database.journaledWrites())
        throw Error(QStringLiteral("Another run is under way; wait until it has ended."));
    return context.journal.beginRun(workflow, context.config.log.logSet, undoes);
}

} // namespace

JournaledRun::JournaledRun(WorkflowContext& context, const QString& workflow, qint64 undoes)
    : context_(context), exceptionsAtStart_(std::uncaught_exceptions()),
      id_(beginRun(context, workflow, undoes)), writes_(context.journal, id_, context.database),
      flushBeforeWaiting_([this] { writes_.flush(); }) {
    context_.database.setJournaledWrites(&writes_);
    // A batch is committed once it is due also while nothing more is written.
    batchTimer_.setInterval(JournaledWrites::batchMs / 2);
    batchTimer_.callOnTimeout([this] { writes_.flushWhenDue(); });
    batchTimer_.start();
}

JournaledRun::~JournaledRun() {
    batchTimer_.stop();
    if (!finished_) {
        const bool failing = std::uncaught_exceptions() > exceptionsAtStart_;
        try {
            writes_.flush();
        } catch (const Error&) {
            // The journal marks what is not in the log; the error that ends the run is shown.
        }
        try {
            context_.journal.finishRun(id_, failing ? RunOutcome::Failed : RunOutcome::Completed,
                                       failing ? QStringLiteral("Ended by an error.") : QString());
        } catch (const Error&) {
            // The run stays "running" in the journal, as after a crash.
        }
    }
    context_.database.setJournaledWrites(nullptr);
}

void JournaledRun::writeSinceDate(const QString& registryValue, const QDate& date) {
    writes_.writeRegistryValue(SinceDateKey(), registryValue, DayNumberText(date));
}

void JournaledRun::writeChanges(const QList<JournalChange>& changes) {
    writes_.writeChanges(changes);
}

void JournaledRun::flush() {
    writes_.flush();
}

void JournaledRun::finish(const QString& detail, RunOutcome outcome) {
    writes_.flush();
    context_.journal.finishRun(id_, outcome, detail);
    finished_ = true;
}

} // namespace qslsync
