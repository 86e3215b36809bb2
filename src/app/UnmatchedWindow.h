#pragma once

#include "services/UnmatchedReview.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qslsync {

// The window "Unmatched confirmations": one row per confirmation that a download could not
// match (service, date, time, call, band, mode), and under it the QSOs of the log set it most
// likely names, each with the rule that found it in words and a check box. "Confirm selected"
// asks for the ticked QSOs to be confirmed; "Close" leaves everything as it is. Not modal: the
// main window stays usable.
//
// Its controls: frmUnmatched the window, tvUnmatched the list, lbUnmatched the result line,
// btnConfirmSelected and btnCloseUnmatched the buttons.
class UnmatchedWindow : public QWidget {
    Q_OBJECT
public:
    explicit UnmatchedWindow(QWidget* parent = nullptr);

    // Shows these confirmations of the service in place of those it showed before.
    void showConfirmations(ReportForm form, const QList<UnmatchedConfirmation>& confirmations);
    // Takes the resolved confirmations out of the list and shows the result line.
    void showConfirmed(const ConfirmOutcome& outcome);
    // A note in the result line.
    void showNote(const QString& note);
    // The QSOs ticked now, in the list's order.
    QList<TickedCandidate> ticked() const;

Q_SIGNALS:
    // "Confirm selected" with at least one QSO ticked.
    void confirmRequested(const QList<TickedCandidate>& ticked);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fill();
    void updateConfirmButton();
    void addConfirmation(int index);

    QList<UnmatchedConfirmation> shown_;
    QLabel* hint;
    QTreeWidget* list;
    QLabel* result;
    QPushButton* confirmButton;
    QPushButton* closeButton;
};

} // namespace qslsync
