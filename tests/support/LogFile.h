#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qslsync {

// A QSO as a test writes it into a log.
struct Qso {
    Qso(const QString& call, const QString& date, const QString& time, double digiBand,
        const QString& mode)
        : call(call), date(date), time(time), digiBand(digiBand), mode(mode) {}

    QString call;
    QString date; // yyyy-MM-dd
    QString time;
    double digiBand = 0;
    QString mode;
    bool sent = false;
    bool lotwRec = false;
    bool eqslRec = false;
    QString state;
    QString lotwRecDate;
};

// A test profile's log database as the host logger would change it, through a connection of its
// own beside the program's. Every statement it runs must succeed, or the test program ends with
// the database's message.
class LogFile {
public:
    explicit LogFile(const QString& path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // The new row's key.
    qint64 insert(const QString& table, const Qso& qso);
    void exec(const QString& statement);
    // A statement with bound values, run to be read.
    QSqlQuery run(const QString& statement, const QVariantList& values = {}) const;
    // The first column of every row, the values of the first row, the first value.
    QVariantList column(const QString& statement, const QVariantList& values = {}) const;
    QVariantList firstRow(const QString& statement, const QVariantList& values = {}) const;
    QVariant scalar(const QString& statement, const QVariantList& values = {}) const;
    // One field of one row, null as an invalid QVariant.
    QVariant field(const QString& table, qint64 id, const QString& name) const;
    // Every row of the tables, as text, to show that nothing changed.
    QString dump(const QStringList& tables) const;
    // The keys of the table's QSOs not yet sent to LoTW, ascending.
    QVariantList unsentKeys(const QString& table) const;

private:
    QString name_;
};

} // namespace qslsync
