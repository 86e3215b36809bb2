/*
 * Shows a list of journal changes as a four-column read-only table. setChanges swaps the whole
 * list inside a model reset, and data builds each cell's text on demand through ChangeQsoText and
 * ChangeValueText, which other views can use too. ChangeTableView makes the matching view: fixed
 * widths for the first three columns, the last stretched.
 */
#include "ChangeTableModel.h"

#include "core/Error.h"
#include "hostlog/DayNumber.h"

#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QTableView>
#include <QTime>

namespace qslsync {

namespace {

const QString arrow = QStringLiteral(" \u2192 ");

// A text that is no day number makes ParseDayNumber throw Error; that case and an invalid date
// both fall back to the text as given.
QString sinceDateText(const QString& dayNumber) {
    try {
        const QDate date = DateFromDayNumber(ParseDayNumber(dayNumber));
        if (date.isValid())
            return date.toString(Qt::ISODate);
    } catch (const Error&) {
        // Not a day number: shown as the registry holds it.
    }
    return dayNumber;
}

// The host logger's Yes/No fields that the program sets; its database keeps them as -1 and 0.
bool isYesNoField(const JournalChange& change) {
    static const QStringList fields{QStringLiteral("LoTWRec"), QStringLiteral("QSLReceQSLcc"),
                                    QStringLiteral("LOTWSent")};
    // A MarkedSent change counts whatever its field; other fields match their names without regard
    // to letter case.
    return change.kind == ChangeKind::MarkedSent ||
           fields.contains(change.field, Qt::CaseInsensitive);
}

} // namespace

QString ChangeValueText(const JournalChange& change, const QVariant& value) {
    // The order matters: an empty value, then the since date, then Yes/No fields, and only then
    // the value's own type.
    if (value.isNull() || !value.isValid())
        return QStringLiteral("(empty)");
    if (change.kind == ChangeKind::SinceDate)
        return sinceDateText(value.toString());
    // A string in a Yes/No field is shown as written rather than turned into Yes or No.
    if (isYesNoField(change) && value.typeId() != QMetaType::QString)
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        break;
    }
    const QString text = value.toString();
    // An empty string shows as "" so that it differs from a missing value, which shows as
    // "(empty)".
    return text.isEmpty() ? QStringLiteral("\"\"") : text;
}

QTableView* ChangeTableView(ChangeTableModel* model, const char* objectName, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setObjectName(QLatin1String(objectName));
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setColumnWidth(ChangeTableModel::QsoColumn, 220);
    view->setColumnWidth(ChangeTableModel::LogColumn, 110);
    view->setColumnWidth(ChangeTableModel::FieldColumn, 120);
    return view;
}

QString ChangeQsoText(const JournalChange& change) {
    if (change.kind == ChangeKind::SinceDate)
        return QStringLiteral("Since date");
    QStringList parts{change.callsign, change.qsoDate, change.band, change.mode};
    // Null and empty parts compare equal to QString(), so both are dropped: call "K1AB", no date,
    // band "14", mode "CW" gives "K1AB 14 CW".
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

ChangeTableModel::ChangeTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ChangeTableModel::setChanges(QList<JournalChange> changes) {
    beginResetModel();
    changes_ = std::move(changes);
    endResetModel();
}

int ChangeTableModel::rowCount(const QModelIndex& parent) const {
    // Flat table: items under a valid parent have no rows or columns.
    return parent.isValid() ? 0 : int(changes_.size());
}

int ChangeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangeTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const JournalChange& change = changes_.at(index.row());
    switch (index.column()) {
    case QsoColumn:
        return ChangeQsoText(change);
    case LogColumn:
        // A since date belongs to no log, so its log cell stays blank.
        return change.kind == ChangeKind::SinceDate ? QString() : change.table;
    case FieldColumn:
        return change.field;
    case ValuesColumn:
        return ChangeValueText(change, change.oldValue) + arrow +
               ChangeValueText(change, change.newValue);
    default:
        return {};
    }
}

QVariant ChangeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("QSO"), QStringLiteral("Log"),
                                    QStringLiteral("Field"), QStringLiteral("Old \u2192 new")};
    // A section outside the four titles gets an empty header.
    return titles.value(section);
}

} // namespace qslsync
