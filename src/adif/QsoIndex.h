#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace qslsync {

class LogDatabase;

// Numbers for the texts a log compares without regard to case (calls, modes), shared by the
// indexes of one run so that a call met in several logs is kept once.
class FoldedTexts {
public:
    // The number of the text, given it on first sight.
    qint32 add(const QString& text);
    // The number of the text, or -1 when no log holds it.
    qint32 find(const QString& text) const;

private:
    // The text without trailing blanks, case-folded, in folded_: a log of a hundred thousand
    // QSOs repeats its modes and many of its calls, and only a text not seen before is copied.
    const QString& fold(const QString& text) const;

    QHash<QString, qint32> ids_;
    mutable QString folded_;
};

// Where the QSOs of one log lie by call, band, date and mode, read from the table in one pass.
// It only narrows the search: it compares loosely (calls and modes without regard to case or
// trailing blanks, bands by value, dates by day), so every row the database would find is among
// its candidates, and the database itself decides on each candidate afterwards.
class QsoIndex {
public:
    QsoIndex(LogDatabase& database, const QString& table, FoldedTexts& texts);

    // The primary keys of the rows that may hold this QSO, in the table's own order.
    QVariantList candidates(const FoldedTexts& texts, const QString& callsign, double band,
                            const QDate& date, const QString& mode) const;
    qsizetype size() const { return rows_.size(); }

private:
    // Plain numbers, so that sorting a large log moves no more than 32 bytes a row.
    struct Row {
        double band;
        qint64 day;
        qint32 call;
        qint32 mode;
        qint32 key; // in keys_
    };
    static bool before(const Row& a, const Row& b);

    std::vector<Row> rows_; // by call, mode, day and band; ties in the table's order
    QVariantList keys_;     // the primary keys in the table's order
};

} // namespace qslsync
