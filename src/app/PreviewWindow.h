#pragma once

#include "services/WorkflowUi.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace qslsync {

class ChangeTableModel;

// The window "Preview": every change a run would make (QSO, log, field, old → new) and the
// confirmations that matched no QSO, with "Apply" (accepted) and "Cancel" (rejected).
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(const ChangePreview& preview, QWidget* parent = nullptr);

private:
    QLabel* summary;           // "PreviewSummary"
    QTableView* changeTable;   // "PreviewChanges"
    QLabel* unmatchedLabel;    // "PreviewUnmatchedLabel"
    QPlainTextEdit* unmatched; // "PreviewUnmatched"
    QPushButton* applyButton;  // "btnApply"
    QPushButton* cancelButton; // "btnCancel"
    ChangeTableModel* changes;
};

// The summary line of a preview: what the run would change, in words.
QString PreviewSummary(const ChangePreview& preview);

} // namespace qslsync
