#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace qslsync {

class LogDatabase;

// Where the QSOs of one log lie by call, band, date and mode, read from the table in one pass.
// It only narrows the search: it compares loosely (calls and modes by a hash of their text
// without regard to case or trailing blanks, bands by value, dates by day), so every row the
// database would find is among its candidates, and the database itself decides on each
// candidate afterwards. Two texts that share a hash only add a candidate the database turns
// down.
class QsoIndex {
public:
    QsoIndex(LogDatabase& database, const QString& table);

    // The primary keys of the rows that may hold this QSO, in the table's own order.
    QVariantList candidates(const QString& callsign, double band, const QDate& date,
                            const QString& mode) const;
    qsizetype size() const { return rows_.size(); }

private:
    // Plain numbers, so that sorting a large log moves no more than 40 bytes a row, and no
    // text is kept: a log of a hundred thousand QSOs holds tens of thousands of calls.
    struct Row {
        quint64 call;
        quint64 mode;
        qint64 day;
        double band;
        qint32 key; // in keys_
    };
    static bool before(const Row& a, const Row& b);

    std::vector<Row> rows_; // by call, mode, day and band; ties in the table's order
    QVariantList keys_;     // the primary keys in the table's order
};

} // namespace qslsync
