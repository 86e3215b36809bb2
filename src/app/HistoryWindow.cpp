/*
 * Lists the journal's runs in a table, with the changes of the selected run below, and undoes a
 * run on request. reload refills the table while keeping the selection by run id, and each
 * selection change refreshes the changes pane. undoSelected plans the undo, asks with a list of
 * what will be left, hands the plan to the runner given at construction, and reloads. Journal
 * reads and planning run under RunGuarded, so a failure shows an error box and leaves the dialog
 * usable.
 */
#include "HistoryWindow.h"

#include "ChangeTableModel.h"
#include "ErrorBox.h"
#include "hostlog/JournalUndo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qslsync {

namespace {

// The confirmation lists this many of the fields left as they are; its details list them all.
constexpr int listedInConfirmation = 12;

// Column indexes of runTable, in the same order as the header labels set in the constructor.
enum RunColumn { DateColumn, WorkflowColumn, LogSetColumn, OutcomeColumn, ChangesColumn };

// Left-aligned unless told otherwise and always centred vertically; the table owns the item once
// setItem receives it.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

// A since-date change is named by its field alone; any other change reads "<QSO> in <table>,
// <field>: <what>".
QString plannedText(const PlannedChange& planned, const QString& what) {
    const JournalChange& change = planned.change;
    const QString where =
        change.kind == ChangeKind::SinceDate
            ? change.field
            : QStringLiteral("%1 in %2, %3").arg(ChangeQsoText(change), change.table, change.field);
    return QStringLiteral("%1: %2").arg(where, what);
}

} // namespace

// A run still recorded as Running is shown as Interrupted; a nonzero undoneBy adds ", undone".
QString RunOutcomeText(const JournalRun& run) {
    QString text;
    switch (run.outcome) {
    case RunOutcome::Running:
        text = QStringLiteral("Interrupted");
        break;
    case RunOutcome::Completed:
        text = QStringLiteral("Completed");
        break;
    case RunOutcome::Failed:
        text = QStringLiteral("Failed");
        break;
    case RunOutcome::Cancelled:
        text = QStringLiteral("Cancelled");
        break;
    }
    if (run.undoneBy != 0)
        text += QStringLiteral(", undone");
    return text;
}

// First the changes altered since the run, with their current value, then those that cannot be
// written, with the reason chosen by using planned.gone as an index into the list.
QStringList UndoLeftLines(const UndoPlan& plan) {
    QStringList lines;
    for (const PlannedChange& planned : plan.changes.changedSince)
        lines << plannedText(planned, QStringLiteral("changed since, now %1")
                                          .arg(ChangeValueText(planned.change, planned.current)));
    for (const PlannedChange& planned : plan.changes.cannotWrite) {
        static const QStringList gone{QStringLiteral("its log table is gone"),
                                      QStringLiteral("its field is gone"),
                                      QStringLiteral("the QSO is gone")};
        lines << plannedText(planned, QStringLiteral("cannot be put back, ") +
                                          gone.value(int(planned.gone)));
    }
    return lines;
}

HistoryWindow::HistoryWindow(Journal& journal, LogDatabase& log, UndoRunner runUndo,
                             QWidget* parent)
    : QDialog(parent), journal_(journal), log_(log), runUndo_(std::move(runUndo)) {
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("History"));
    resize(700, 520);

    // Starts with no rows; reload sets the row count.
    runTable = new QTableWidget(0, 5, this);
    runTable->setObjectName(QStringLiteral("HistoryRuns"));
    runTable->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Workflow"),
                                         QStringLiteral("Log set"), QStringLiteral("Outcome"),
                                         QStringLiteral("Changes")});
    runTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    runTable->setSelectionMode(QAbstractItemView::SingleSelection);
    runTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    runTable->verticalHeader()->hide();
    runTable->horizontalHeader()->setStretchLastSection(true);
    runTable->setColumnWidth(DateColumn, 130);
    runTable->setColumnWidth(WorkflowColumn, 130);
    runTable->setColumnWidth(LogSetColumn, 110);
    runTable->setColumnWidth(OutcomeColumn, 150);

    changesLabel = new QLabel(QStringLiteral("Changes of the run"), this);
    changesLabel->setObjectName(QStringLiteral("HistoryChangesLabel"));
    changes = new ChangeTableModel(this);
    changeTable = ChangeTableView(changes, "HistoryChanges", this);

    undoButton = new QPushButton(QStringLiteral("Undo this run"), this);
    undoButton->setObjectName(QStringLiteral("btnUndoRun"));
    // Stays disabled until a run is selected; showChangesOfSelected turns it on.
    undoButton->setEnabled(false);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    // Enter closes the dialog rather than starting an undo.
    undoButton->setAutoDefault(false);
    closeButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(undoButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(runTable, 2);
    layout->addWidget(changesLabel);
    layout->addWidget(changeTable, 3);
    layout->addLayout(buttons);

    connect(runTable, &QTableWidget::itemSelectionChanged, this,
            &HistoryWindow::showChangesOfSelected);
    connect(undoButton, &QPushButton::clicked, this, &HistoryWindow::undoSelected);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    reload();
}

void HistoryWindow::reload() {
    // The selection is remembered by run id, so the same run stays selected even when new runs
    // move it to another row.
    const qint64 selected = selectedRun();
    // If the journal cannot be read, runs_ keeps its previous list and an error box is shown.
    RunGuarded(this, [this] { runs_ = journal_.runs(); });
    // Blocks selection signals while the rows are rebuilt, so the changes pane is refreshed only
    // once, by the call at the end.
    const QSignalBlocker quiet(runTable);
    runTable->clearSelection();
    runTable->setRowCount(int(runs_.size()));
    int selectedRow = -1;
    for (int row = 0; row < runs_.size(); ++row) {
        const JournalRun& run = runs_.at(row);
        runTable->setItem(
            row, DateColumn,
            cell(run.startedUtc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        runTable->setItem(row, WorkflowColumn, cell(run.workflow));
        runTable->setItem(row, LogSetColumn, cell(run.logSet));
        auto* outcome = cell(RunOutcomeText(run));
        outcome->setToolTip(run.detail);
        runTable->setItem(row, OutcomeColumn, outcome);
        runTable->setItem(row, ChangesColumn, cell(QString::number(run.changes), Qt::AlignRight));
        if (run.id == selected)
            selectedRow = row;
    }
    if (selectedRow >= 0)
        runTable->selectRow(selectedRow);
    showChangesOfSelected();
}

qint64 HistoryWindow::selectedRun() const {
    const QList<QTableWidgetSelectionRange> ranges = runTable->selectedRanges();
    // 0 stands for no selection; the row check covers a table that is out of step with runs_.
    if (ranges.isEmpty() || ranges.first().topRow() >= runs_.size())
        return 0;
    return runs_.at(ranges.first().topRow()).id;
}

void HistoryWindow::showChangesOfSelected() {
    const qint64 runId = selectedRun();
    undoButton->setEnabled(runId != 0);
    QList<JournalChange> changesOfRun;
    // With no selection, or a read that fails, the pane is shown empty.
    if (runId != 0)
        RunGuarded(this, [&] { changesOfRun = journal_.changesOf(runId); });
    changesLabel->setText(runId == 0
                              ? QStringLiteral("Changes of the run")
                              : QStringLiteral("Changes of the run: %1").arg(changesOfRun.size()));
    changes->setChanges(std::move(changesOfRun));
}

void HistoryWindow::undoSelected() {
    const qint64 runId = selectedRun();
    if (runId == 0)
        return;
    std::optional<UndoPlan> plan;
    // plan stays empty when planning throws, and the method then stops.
    RunGuarded(this, [&] { plan = PlanUndo(journal_, runId, log_); });
    if (!plan)
        return;
    const QStringList left = UndoLeftLines(*plan);
    // When there is nothing to write, the outcome is only reported, with no question asked.
    if (plan->changes.toWrite.isEmpty()) {
        ShowMessageBox(this, MessageIcon::Information,
                       (QStringList{plan->confirmation()} + left).join(QLatin1Char('\n')));
        return;
    }
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Undo this run"), plan->confirmation(),
                    QMessageBox::NoButton, this);
    ask.setObjectName(QStringLiteral("UndoConfirmation"));
    if (!left.isEmpty()) {
        // For example, 15 left lines show 12 lines plus "and 3 more (see the details)", and all 15
        // appear in the details.
        QStringList shown = left.mid(0, listedInConfirmation);
        if (left.size() > listedInConfirmation)
            shown << QStringLiteral("and %1 more (see the details)")
                         .arg(left.size() - listedInConfirmation);
        ask.setInformativeText(shown.join(QLatin1Char('\n')));
        ask.setDetailedText(left.join(QLatin1Char('\n')));
    }
    QPushButton* putBack = ask.addButton(QStringLiteral("Put back"), QMessageBox::AcceptRole);
    ask.addButton(QMessageBox::Cancel);
    // Cancel is the default, so Enter or Escape puts nothing back.
    ask.setDefaultButton(QMessageBox::Cancel);
    ask.exec();
    if (ask.clickedButton() != putBack)
        return;
    // The table is reloaded whatever the runner returns, so the run's new state shows; an empty
    // result shows no box.
    const std::optional<QString> result = runUndo_(*plan);
    reload();
    if (result)
        ShowMessageBox(this, MessageIcon::Information,
                       (QStringList{*result} + left).join(QLatin1Char('\n')));
}

} // namespace qslsync
