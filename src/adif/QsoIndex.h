#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace qslsync {

class LogDatabase;

// Where the QSOs of one log lie by call, band, date and mode, read from the table in one pass.
// It only narrows the search: it compares loosely (calls and modes without regard to case or
// trailing blanks, bands by value, dates by day, all four by one 64-bit hash), so every row the
// database would find is among its candidates, and the database itself decides on each
// candidate afterwards. Two QSOs that share a hash only add a candidate the database turns down.
class QsoIndex {
public:
    QsoIndex(LogDatabase& database, const QString& table);

    // The primary keys of the rows that may hold this QSO, in the table's own order.
    QVariantList candidates(const QString& callsign, double band, const QDate& date,
                            const QString& mode) const;
    qsizetype size() const { return rows_.size(); }

private:
    // No text is kept, and sorting a large log moves 16 bytes a row.
    struct Row {
        quint64 hash; // of the call, mode, day and band
        qint32 key;   // in keys_
    };
    static bool before(const Row& a, const Row& b) { return a.hash < b.hash; }
    // The rows whose hashes begin with these bits.
    std::pair<qsizetype, qsizetype> bucketOf(quint64 hash) const;

    std::vector<Row> rows_; // by hash; ties in the table's order
    QVariantList keys_;     // the primary keys in the table's order
    // A search of all rows would miss the processor's cache at every step on a large log: the
    // first row of each value of the hash's top bits (about one row each), and the end.
    std::vector<quint32> buckets_;
    int bucketShift_ = 0;
};

} // namespace qslsync
