/*
 * Lists the held confirmations as a two-level tree, rebuilding it from shown_ in fill(): each
 * confirmation becomes a bold top row that cannot be ticked, and its candidates become checkable
 * child rows. Every row stores in item data the index of its confirmation in shown_, and children
 * also store the candidate's index, so ticked() turns the check marks back into data; these
 * indices hold only until the next fill. showConfirmations replaces one service's entries,
 * showConfirmed drops the resolved ones, and closing the window drops them all. The confirm button
 * is enabled only while at least one candidate is ticked.
 */
#include "UnmatchedWindow.h"

#include "WindowFont.h"
#include "adif/Bands.h"
#include "services/UnmatchedList.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qslsync {

namespace {

// The order matches the header labels and the lists built by confirmationTexts and candidateTexts;
// ColumnCount comes last and so equals 7.
enum Column {
    ServiceColumn,
    DateColumn,
    TimeColumn,
    CallColumn,
    BandColumn,
    ModeColumn,
    RuleColumn,
    ColumnCount
};

// Where a row's confirmation and candidate stand in the list shown; -1 for a confirmation's
// own row.
constexpr int confirmationRole = Qt::UserRole;
// Both roles are stored on the ServiceColumn cell, where the check box of a candidate row also
// lives.
constexpr int candidateRole = Qt::UserRole + 1;

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// A confirmation's band is held as its MHz text; the user knows it by its name.
QString bandName(const ReportQso& confirmation) {
    // When the band is not known the raw text is shown; when FreqToBand finds no band, value_or
    // keeps the MHz text.
    if (!confirmation.bandKnown)
        return confirmation.band;
    return FreqToBand(confirmation.band).value_or(confirmation.band);
}

QStringList confirmationTexts(const UnmatchedConfirmation& unmatched) {
    const ReportQso& qso = unmatched.confirmation;
    // The Found by column stays empty on a confirmation's row, because only candidates have
    // reasons.
    return {ServiceName(unmatched.form),
            dateText(qso.qsoDate),
            qso.timeOn,
            qso.call,
            bandName(qso),
            qso.mode,
            QString()};
}

QStringList candidateTexts(const Candidate& candidate) {
    // A candidate row shows its table in the Service column, and its reasons are joined, so the
    // reasons "a" and "b" show as "a; b".
    return {candidate.table,
            dateText(candidate.date),
            candidate.time,
            candidate.call,
            candidate.band,
            candidate.mode,
            candidate.reasons.join(QStringLiteral("; "))};
}

} // namespace

UnmatchedWindow::UnmatchedWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmUnmatched"));
    // Closing the main window ends the program, also while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Unmatched confirmations"));
    setFont(WindowFont(9));
    resize(780, 380);

    hint = new QLabel(QStringLiteral("These confirmations matched no QSO of the log. Under each "
                                     "are the QSOs it most likely names: tick the right one and "
                                     "press \"Confirm selected\"."),
                      this);
    hint->setWordWrap(true);

    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("tvUnmatched"));
    list->setColumnCount(ColumnCount);
    list->setHeaderLabels({QStringLiteral("Service"), QStringLiteral("Date"),
                           QStringLiteral("Time"), QStringLiteral("Call"), QStringLiteral("Band"),
                           QStringLiteral("Mode"), QStringLiteral("Found by")});
    // No branch marks and no collapsing, so together with expandAll in fill() every candidate
    // stays visible under its confirmation.
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    // Rows cannot be selected; the check boxes are the only way to pick a QSO.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->header()->setStretchLastSection(true);

    result = new QLabel(this);
    result->setObjectName(QStringLiteral("lbUnmatched"));
    confirmButton = new QPushButton(QStringLiteral("Confirm selected"), this);
    confirmButton->setObjectName(QStringLiteral("btnConfirmSelected"));
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("btnCloseUnmatched"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(result, 1);
    buttons->addWidget(confirmButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);

    // itemChanged also fires when a check box is toggled, so the button follows the ticks.
    connect(list, &QTreeWidget::itemChanged, this, [this] { updateConfirmButton(); });
    connect(confirmButton, &QPushButton::clicked, this, [this] {
        const QList<TickedCandidate> picked = ticked();
        // The ticks are read again at click time, and an empty result sends nothing.
        if (!picked.isEmpty())
            Q_EMIT confirmRequested(picked);
    });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // The list is still empty here, so the button starts disabled.
    updateConfirmButton();
}

void UnmatchedWindow::showConfirmations(ReportForm form,
                                        const QList<UnmatchedConfirmation>& confirmations) {
    // Only this service's earlier entries are removed; those of other services stay in place and
    // the new ones are appended, so 3 eQSL entries plus 2 new LoTW ones give 5 rows.
    shown_.removeIf([form](const UnmatchedConfirmation& shown) { return shown.form == form; });
    shown_ += confirmations;
    // An earlier result no longer applies to the new list.
    result->clear();
    fill();
}

void UnmatchedWindow::showConfirmed(const ConfirmOutcome& outcome) {
    // An entry goes when the outcome holds a resolved set for its service that contains its
    // confirmation; entries of services absent from the outcome stay.
    shown_.removeIf([&](const UnmatchedConfirmation& shown) {
        const auto resolved = outcome.resolved.find(shown.form);
        return resolved != outcome.resolved.end() && resolved->second.contains(shown.confirmation);
    });
    fill();
    result->setText(ConfirmedText(outcome));
}

void UnmatchedWindow::showNote(const QString& note) {
    result->setText(note);
}

// Walks the top rows and their children in list order; confirmation rows and the "No likely QSO"
// rows have no check state set, so only candidates can count.
QList<TickedCandidate> UnmatchedWindow::ticked() const {
    QList<TickedCandidate> picked;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        for (int j = 0; j < row->childCount(); ++j) {
            const QTreeWidgetItem* qso = row->child(j);
            if (qso->checkState(ServiceColumn) != Qt::Checked)
                continue;
            const UnmatchedConfirmation& shown =
                shown_.at(qso->data(ServiceColumn, confirmationRole).toInt());
            picked.append({shown.form, shown.logSet, shown.confirmation,
                           shown.candidates.at(qso->data(ServiceColumn, candidateRole).toInt())});
        }
    }
    return picked;
}

void UnmatchedWindow::closeEvent(QCloseEvent* event) {
    // What is left stays in the kept lists; "Unmatched…" on a download tab shows it again.
    shown_.clear();
    fill();
    result->clear();
    QWidget::closeEvent(event);
}

void UnmatchedWindow::fill() {
    // Filling the tree sets check states, which would fire itemChanged and rescan the ticks for
    // each new row; the blocker silences this and the button is updated once at the end.
    const QSignalBlocker quiet(list);
    list->clear();
    for (int i = 0; i < shown_.size(); ++i)
        addConfirmation(i);
    list->expandAll();
    // Every column but Found by fits its contents; that last column stretches to the window's
    // width.
    for (int column = 0; column < RuleColumn; ++column)
        list->resizeColumnToContents(column);
    updateConfirmButton();
}

void UnmatchedWindow::addConfirmation(int index) {
    const UnmatchedConfirmation& shown = shown_.at(index);
    auto* row = new QTreeWidgetItem(list, confirmationTexts(shown));
    // Enabled only: the confirmation row can be neither ticked nor selected.
    row->setFlags(Qt::ItemIsEnabled);
    QFont bold = row->font(ServiceColumn);
    bold.setBold(true);
    for (int column = 0; column < ColumnCount; ++column)
        row->setFont(column, bold);
    row->setData(ServiceColumn, confirmationRole, index);
    // -1 marks the row as the confirmation itself and not one of its candidates.
    row->setData(ServiceColumn, candidateRole, -1);
    if (shown.candidates.isEmpty()) {
        auto* none = new QTreeWidgetItem(row, {QStringLiteral("No likely QSO in the log set")});
        // Without any flags the placeholder shows disabled and cannot be ticked.
        none->setFlags(Qt::NoItemFlags);
        none->setFirstColumnSpanned(true);
        return;
    }
    for (int j = 0; j < shown.candidates.size(); ++j) {
        auto* qso = new QTreeWidgetItem(row, candidateTexts(shown.candidates.at(j)));
        qso->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        qso->setCheckState(ServiceColumn, Qt::Unchecked);
        qso->setData(ServiceColumn, confirmationRole, index);
        qso->setData(ServiceColumn, candidateRole, j);
    }
}

void UnmatchedWindow::updateConfirmButton() {
    confirmButton->setEnabled(!ticked().isEmpty());
}

} // namespace qslsync
