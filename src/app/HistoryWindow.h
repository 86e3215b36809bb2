#pragma once

#include "hostlog/Journal.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

namespace qslsync {

class ChangeTableModel;
class LogDatabase;
struct UndoPlan;

// The window "History": the journal's runs, newest first (date, workflow, log set, outcome,
// number of changes); the changes of the run selected (QSO, log, field, old → new); and "Undo
// this run", which asks once, then puts back what the undo plan says.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    // Runs the undo of a confirmed plan as a run of the program; gives its result in words, or
    // nothing when it ended with an error (which it has shown).
    using UndoRunner = std::function<std::optional<QString>(const UndoPlan&)>;

    HistoryWindow(Journal& journal, LogDatabase& log, UndoRunner runUndo,
                  QWidget* parent = nullptr);

    // Reads the runs again; the run selected stays selected.
    void reload();

private:
    void showChangesOfSelected();
    void undoSelected();
    qint64 selectedRun() const;

    QTableWidget* runTable;   // "HistoryRuns"
    QTableView* changeTable;  // "HistoryChanges"
    QLabel* changesLabel;     // "HistoryChangesLabel"
    QPushButton* undoButton;  // "btnUndoRun"
    QPushButton* closeButton; // "btnClose"
    ChangeTableModel* changes;

    Journal& journal_;
    LogDatabase& log_;
    UndoRunner runUndo_;
    QList<JournalRun> runs_;
};

// How the History shows a run's outcome. A run with no end was cut short: the program or the
// computer stopped in the middle of it.
QString RunOutcomeText(const JournalRun& run);
// The fields an undo leaves as they are and those it cannot put back, one line each.
QStringList UndoLeftLines(const UndoPlan& plan);

} // namespace qslsync
