/*
 * Builds the modal "Preview" dialog from a ChangePreview. The summary line comes from
 * PreviewSummary, the changes fill a ChangeTableModel shown in a table view, and the unmatched
 * confirmations appear one per line in a read-only box that is hidden when there are none. "Apply"
 * maps to accept and "Cancel" to reject, so whoever runs the dialog learns the choice from its
 * result.
 */
#include "PreviewWindow.h"

#include "ChangeTableModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qslsync {

namespace {

// Picks the singular only for exactly one: 1 gives "1 change", while 0 and 3 give "0 changes" and
// "3 changes".
QString counted(qsizetype count, const QString& one, const QString& many) {
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

} // namespace

// With no changes it says nothing would change. Otherwise it counts them, so two changes in a
// workflow named W read "W would make 2 changes. Nothing is written before "Apply".".
QString PreviewSummary(const ChangePreview& preview) {
    if (preview.changes.isEmpty())
        return QStringLiteral("%1 would change nothing in the log.").arg(preview.workflow);
    return QStringLiteral("%1 would make %2. Nothing is written before \"Apply\".")
        .arg(preview.workflow,
             counted(preview.changes.size(), QStringLiteral("change"), QStringLiteral("changes")));
}

PreviewWindow::PreviewWindow(const ChangePreview& preview, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    resize(640, 440);

    summary = new QLabel(PreviewSummary(preview), this);
    summary->setObjectName(QStringLiteral("PreviewSummary"));
    summary->setWordWrap(true);

    changes = new ChangeTableModel(this);
    changes->setChanges(preview.changes);
    changeTable = ChangeTableView(changes, "PreviewChanges", this);

    // The label's count is filled in even when it is zero, but the label is then hidden by the
    // lines below.
    unmatchedLabel = new QLabel(
        QStringLiteral("Confirmations that match no QSO: %1").arg(preview.unmatched.size()), this);
    unmatchedLabel->setObjectName(QStringLiteral("PreviewUnmatchedLabel"));
    unmatched = new QPlainTextEdit(preview.unmatched.join(QLatin1Char('\n')), this);
    unmatched->setObjectName(QStringLiteral("PreviewUnmatched"));
    unmatched->setReadOnly(true);
    // Caps the list at 90 pixels so a long list scrolls and does not take space from the change
    // table, which gets all the stretch.
    unmatched->setMaximumHeight(90);
    // Label and list are hidden together, so a run with no unmatched confirmations shows only the
    // summary, the table and the buttons.
    unmatchedLabel->setVisible(!preview.unmatched.isEmpty());
    unmatched->setVisible(!preview.unmatched.isEmpty());

    applyButton = new QPushButton(QStringLiteral("Apply"), this);
    applyButton->setObjectName(QStringLiteral("btnApply"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("btnCancel"));
    // Enter or a stray key press never writes to the log: "Apply" only by choice.
    applyButton->setAutoDefault(false);
    cancelButton->setDefault(true);
    connect(applyButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(changeTable, 1);
    layout->addWidget(unmatchedLabel);
    layout->addWidget(unmatched);
    layout->addLayout(buttons);
}

} // namespace qslsync
