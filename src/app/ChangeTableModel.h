#pragma once

#include "hostlog/Journal.h"

#include <QAbstractTableModel>
#include <QList>

class QTableView;

namespace qslsync {

// The changes of a run or of a preview as a table: QSO, log, field, old → new. A since date shows
// as a date of the "Since date" row rather than as the host logger's day number.
class ChangeTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { QsoColumn, LogColumn, FieldColumn, ValuesColumn, ColumnCount };

    explicit ChangeTableModel(QObject* parent = nullptr);

    void setChanges(QList<JournalChange> changes);
    const QList<JournalChange>& changes() const { return changes_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<JournalChange> changes_;
};

// A read-only table of the model's changes, a row selected whole, named objectName.
QTableView* ChangeTableView(ChangeTableModel* model, const char* objectName, QWidget* parent);

// A stored value as the tables show it: "(empty)" for none, Yes/No values and dates as words.
QString ChangeValueText(const JournalChange& change, const QVariant& value);
// The QSO a change belongs to: call, date, band and mode; "Since date" for a since date.
QString ChangeQsoText(const JournalChange& change);

} // namespace qslsync
