#pragma once

#include "JournaledRun.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qslsync {

struct WorkflowContext;

// The result line of a run whose preview was closed with "Cancel".
QString PreviewClosedText();

// A workflow's run as its tab asks for it: journaled from the start, or, with "Preview changes
// first", previewed. A preview fetches and matches as usual but writes nothing: the changes the
// run would make are collected (the rows read meanwhile show them), then shown in the window
// "Preview"; only "Apply" begins the journaled run and writes them.
class PreviewableRun {
public:
    // Either way a journal that cannot be written stops the workflow here. Made as late as
    // possible (once the report is saved, the export signed), so that a full disk or a missing
    // folder is told for the file the run writes first, and always before the first change.
    PreviewableRun(WorkflowContext& context, const QString& workflow, bool preview);
    ~PreviewableRun();
    PreviewableRun(const PreviewableRun&) = delete;
    PreviewableRun& operator=(const PreviewableRun&) = delete;

    bool isPreview() const { return preview_ != nullptr; }

    // Without a preview, true at once. With one, shows what the run would change (the changes
    // collected, or shown when the run writes them only later, as the LoTW upload does) and the
    // unmatched confirmations. "Apply" begins the journaled run and writes exactly the collected
    // changes, each QSO checked again first: one changed meanwhile is left alone, and listed in
    // a message. True for "Apply"; false for "Cancel", and nothing is written.
    bool confirm(const QStringList& unmatched, const QList<JournalChange>& shown = {});

    // The journaled run: there from the start without a preview, after "Apply" with one.
    JournaledRun& run();
    // Ends the journaled run as completed, where one has begun.
    void finish(const QString& detail);

private:
    void applyCollected(const QList<JournalChange>& collected);

    WorkflowContext& context_;
    QString workflow_;
    std::unique_ptr<JournaledWrites> preview_;
    std::optional<JournaledRun> run_;
};

} // namespace qslsync
