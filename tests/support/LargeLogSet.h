#pragma once

#include <QDate>
#include <QJsonArray>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

namespace qslsync {

// A QSO as the generator writes it into a log, and as a confirmation names it.
struct GeneratedQso {
    QString call;
    QDate date;
    QString time; // "HH:mm:ss"
    double digiBand = 0;
    QString band; // ADIF band name, "20M"
    QString mode; // the log's QSOMode
};

// Logs of a given size and reports against them, the same for every run with the same seed.
// Every log gets count QSOs over two years on twelve bands and six modes; one in fifty is worked
// twice the same day at another time, and one in twenty of the first log is logged in the
// second log too.
class LargeLogSet {
public:
    explicit LargeLogSet(unsigned seed = 7) : seed_(seed) {}

    // Empties the tables, fills them in one transaction and puts every one of them into the
    // log set; keeps the QSOs written.
    void fill(QSqlDatabase db, const QStringList& tables, const QString& logSet, int count);
    // count confirmations, newest QSO data first: about half are QSOs of the logs, the others
    // QSOs that no log holds.
    QList<GeneratedQso> confirmations(int count) const;

    // The confirmations as the simulator serves them: LoTW report records and eQSL inbox
    // records (eQSL writes MFSK without a submode for FT4).
    static QJsonArray lotwJson(const QList<GeneratedQso>& qsos);
    static QJsonArray eqslJson(const QList<GeneratedQso>& qsos);
    // The same as report lines in each form: one tag a line in LoTW's, one record a line in
    // eQSL's.
    static QStringList lotwLines(const QList<GeneratedQso>& qsos);
    static QStringList eqslLines(const QList<GeneratedQso>& qsos);

private:
    unsigned seed_;
    QList<GeneratedQso> written_;
};

} // namespace qslsync
