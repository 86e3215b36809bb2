#pragma once

#include "core/Error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlError;

namespace qslsync {

// The journal's SQLite file, on a connection of its own. It is never one of the host logger's
// files. Every failure throws Error naming the file and saying what to do.
class JournalDatabase {
public:
    // The layout this program writes; a file of a higher version is left alone.
    static constexpr int version = 1;

    JournalDatabase(const QString& file, const QString& connectionName);
    ~JournalDatabase();
    JournalDatabase(const JournalDatabase&) = delete;
    JournalDatabase& operator=(const JournalDatabase&) = delete;

    const QString& file() const { return file_; }

    // Opens the file, creating it and its folder when missing, and checks that it is a journal
    // of this program that this version can write. Does nothing when it is open already; after
    // a failure the next call tries again, so a file the user has put right is taken up.
    void open();
    bool isOpen() const;

    QSqlQuery prepare(const QString& statement) const;
    // Runs a prepared statement with these values bound in order.
    void exec(QSqlQuery& query, const QVariantList& values) const;
    QSqlQuery run(const QString& statement, const QVariantList& values = {}) const;
    // The first value of the first row; null without a row.
    QVariant scalar(const QString& statement, const QVariantList& values = {}) const;

    // The error for a failure of the journal, by SQLite's reason.
    Error failure(const QSqlError& error) const;

private:
    void connect();
    void disconnect();
    void checkHeader() const;
    void checkOwnership();
    void createLayout();
    QSqlDatabase connection() const;

    QString file_;
    QString connectionName_;
};

// A write transaction on the journal, taken at once: a journal another program holds is found
// before anything is written, not in the middle. Rolled back unless committed.
class JournalTransaction {
public:
    explicit JournalTransaction(const JournalDatabase& journal);
    ~JournalTransaction();
    JournalTransaction(const JournalTransaction&) = delete;
    JournalTransaction& operator=(const JournalTransaction&) = delete;

    void commit();

private:
    const JournalDatabase& journal_;
    bool open_ = false;
};

} // namespace qslsync
