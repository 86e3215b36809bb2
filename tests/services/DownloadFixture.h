#pragma once

// What the two download tests share: a fixed clock, QSO rows written straight into the profile's
// SQLite file, and a workflow context on a fresh profile.

#include "RecordingUi.h"
#include "TestProfile.h"
#include "core/Clock.h"
#include "core/TextEditor.h"
#include "hostlog/HostConfig.h"
#include "hostlog/LogDatabase.h"
#include "services/WorkflowContext.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

namespace qslsync::testing {

// One moment in UTC; local time is two hours ahead, so near midnight the two dates differ. The
// tick count keeps running, so waits still end.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime& utc) : utc_(utc) {}
    QDateTime nowUtc() const override { return utc_; }
    QDateTime nowLocal() const override {
        const QDateTime shifted = utc_.addSecs(2 * 3600);
        return QDateTime(shifted.date(), shifted.time());
    }

private:
    QDateTime utc_;
};

// 23:59:30 UTC on 1 April 2024, already 2 April in the local zone.
inline QDateTime NearMidnightUtc() {
    return QDateTime(QDate(2024, 4, 1), QTime(23, 59, 30), Qt::UTC);
}

struct Qso {
    Qso(const QString& call, const QString& date, const QString& time, double digiBand,
        const QString& mode)
        : call(call), date(date), time(time), digiBand(digiBand), mode(mode) {}

    QString call;
    QString date; // yyyy-MM-dd
    QString time;
    double digiBand = 0;
    QString mode;
    bool lotwRec = false;
    bool eqslRec = false;
    QString state;
    QString lotwRecDate;
};

// The profile's database as the host logger would change it, through a connection of its own.
class LogFile {
public:
    explicit LogFile(const QString& path) : name_(QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    ~LogFile() {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }

    qint64 insert(const QString& table, const Qso& qso) {
        QSqlQuery query(QSqlDatabase::database(name_));
        query.prepare(QStringLiteral("INSERT INTO [%1] (Callsign, QSODate, QSOTime, DigiBand, "
                                     "QSOMode, LoTWRec, QSLReceQSLcc, State, LoTWRecDate) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(table));
        for (const QVariant& value : QVariantList{
                 qso.call, qso.date, qso.time, qso.digiBand, qso.mode, qso.lotwRec ? -1 : 0,
                 qso.eqslRec ? -1 : 0, qso.state.isEmpty() ? QVariant() : qso.state,
                 qso.lotwRecDate.isEmpty() ? QVariant() : qso.lotwRecDate})
            query.addBindValue(value);
        if (!query.exec())
            qFatal("insert: %s", qPrintable(query.lastError().text()));
        return query.lastInsertId().toLongLong();
    }

    // One field of one row, null as an invalid QVariant.
    QVariant field(const QString& table, qint64 id, const QString& name) const {
        QSqlQuery query(QSqlDatabase::database(name_));
        query.prepare(QStringLiteral("SELECT [%1] FROM [%2] WHERE ID = ?").arg(name, table));
        query.addBindValue(id);
        if (!query.exec() || !query.next())
            qFatal("read %s: %s", qPrintable(name), qPrintable(query.lastError().text()));
        return query.value(0);
    }

    // Every row of the tables, as text, to show that nothing changed.
    QString dump(const QStringList& tables) const {
        QString text;
        for (const QString& table : tables) {
            QSqlQuery query(QSqlDatabase::database(name_));
            if (!query.exec(QStringLiteral("SELECT * FROM [%1] ORDER BY ID").arg(table)))
                qFatal("dump: %s", qPrintable(query.lastError().text()));
            while (query.next()) {
                const QSqlRecord record = query.record();
                text += table;
                for (int i = 0; i < record.count(); ++i)
                    text += QLatin1Char('|') + record.value(i).toString();
                text += QLatin1Char('\n');
            }
        }
        return text;
    }

private:
    QString name_;
};

// A fresh profile without QSOs (the logs Main and Portable form the set "Home", Contest its own),
// the database opened, and the window recorded. Text files the workflow opens are collected.
struct DownloadRun {
    TestProfile profile{0};
    HostConfig config;
    LogDatabase database;
    RecordingUi ui;
    ServiceSettings services;
    QStringList opened;
    LogFile log{profile.profile().databaseFile};

    DownloadRun() {
        config = profile.hostConfig();
        database.openHostDatabase(config.installPath);
        SetTextEditorOpener([this](const QString& path) { opened.append(path); });
    }
    ~DownloadRun() { SetTextEditorOpener(nullptr); }

    WorkflowContext context() { return WorkflowContext{config, database, ui, services}; }

    QStringList setTables() const {
        return {QStringLiteral("Log_Main"), QStringLiteral("Log_Portable")};
    }
    QStringList allTables() const { return profile.profile().logTables; }

    QVariant registryValue(const QString& name) const {
        QSettings registry(profile.profile().registryFile, QSettings::IniFormat);
        return registry.value(QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/") + name);
    }
    void removeRegistryValue(const QString& name) {
        QSettings registry(profile.profile().registryFile, QSettings::IniFormat);
        registry.remove(QStringLiteral("Morvex_Log3/TfmSendQSOstoLotW/") + name);
    }
    QString programFile(const QString& name) const { return profile.programFolder() + name; }
};

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace qslsync::testing
