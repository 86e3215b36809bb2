#include "JournalDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

namespace qslsync {

namespace {

const QByteArray sqliteHeader("SQLite format 3\0", 16);

// Marks the file as this program's journal ("QSLJ"), so that another SQLite database put in its
// place is not taken for an empty journal.
constexpr qint64 applicationId = 0x51534C4A;

// Values are kept in columns without a type, so SQLite stores each as it is given (the text
// "007" stays a text, 7.0 stays a real); the *_type columns say what SQLite cannot hold itself.
const char* const layout[] = {
    "CREATE TABLE runs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT," // never reused, so a run undone stays named
    " workflow TEXT NOT NULL,"
    " log_set TEXT NOT NULL,"
    " started_utc TEXT NOT NULL," // ISO 8601 with milliseconds and "Z"
    " ended_utc TEXT,"
    " outcome TEXT NOT NULL," // running, completed, failed, cancelled
    " detail TEXT NOT NULL DEFAULT '',"
    " change_count INTEGER," // set when the run ends
    " applied_count INTEGER,"
    " not_applied_count INTEGER,"
    " undoes_run INTEGER)",
    "CREATE INDEX runs_by_undone ON runs(undoes_run)",
    "CREATE TABLE changes ("
    " id INTEGER PRIMARY KEY,"
    " run_id INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"      // row_field, marked_sent, since_date
    " log_table TEXT NOT NULL," // or the registry key of a since date
    " qso_key, qso_key_type TEXT,"
    " callsign TEXT NOT NULL, qso_date TEXT NOT NULL, band TEXT NOT NULL, mode TEXT NOT NULL,"
    " field TEXT NOT NULL," // or the registry value of a since date
    " old_value, old_type TEXT,"
    " new_value, new_type TEXT,"
    " state TEXT NOT NULL)", // pending, applied, not_applied
    "CREATE INDEX changes_by_run ON changes(run_id)",
    "CREATE TABLE uploads ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " run_id INTEGER NOT NULL,"
    " uploaded_utc TEXT NOT NULL,"
    " log_set TEXT NOT NULL,"
    " account TEXT NOT NULL COLLATE NOCASE)", // LoTW takes its login in any case
    "CREATE INDEX uploads_by_account ON uploads(account, id)",
    "CREATE INDEX uploads_by_run ON uploads(run_id)",
    "CREATE TABLE upload_qsos ("
    " id INTEGER PRIMARY KEY,"
    " upload_id INTEGER NOT NULL,"
    " log_table TEXT NOT NULL,"
    " qso_key, qso_key_type TEXT,"
    " callsign TEXT NOT NULL, band TEXT NOT NULL, mode TEXT NOT NULL,"
    " qso_date TEXT NOT NULL, qso_time TEXT NOT NULL," // as exported
    " found_utc TEXT)",                                // NULL until LoTW has it
    "CREATE INDEX upload_qsos_by_upload ON upload_qsos(upload_id)",
};

// SQLite's primary result codes.
enum SqliteCode {
    perm = 3,
    busy = 5,
    locked = 6,
    readOnly = 8,
    corrupt = 11,
    full = 13,
    cantOpen = 14,
    notADatabase = 26,
};

} // namespace

JournalDatabase::JournalDatabase(const QString& file, const QString& connectionName)
    : file_(file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath()),
      connectionName_(connectionName) {}

JournalDatabase::~JournalDatabase() {
    disconnect();
}

QSqlDatabase JournalDatabase::connection() const {
    return QSqlDatabase::database(connectionName_, false);
}

bool JournalDatabase::isOpen() const {
    return QSqlDatabase::contains(connectionName_) && connection().isOpen();
}

void JournalDatabase::disconnect() {
    if (QSqlDatabase::contains(connectionName_)) {
        connection().close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

void JournalDatabase::open() {
    if (isOpen())
        return;
    if (file_.isEmpty())
        throw Error(QStringLiteral("The system names no application data folder for the journal. "
                                   "Check that your home folder (on Windows %APPDATA%) is set."));
    const QString folder = QFileInfo(file_).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("The folder of the journal \"%1\" cannot be created. Check that "
                                   "the folder \"%2\" can be written.")
                        .arg(file_, folder));
    checkHeader();
    try {
        connect();
        checkOwnership();
        createLayout();
    } catch (const Error&) {
        disconnect();
        throw;
    }
}

// SQLite opens any file and says what it is only at the first statement; a file that is plainly
// something else is named as such at once.
void JournalDatabase::checkHeader() const {
    QFile existing(file_);
    if (!existing.exists() || existing.size() == 0)
        return;
    if (!existing.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The journal \"%1\" cannot be read: %2. Check that the file "
                                   "and its folder can be read and written.")
                        .arg(file_, existing.errorString()));
    if (existing.read(sqliteHeader.size()) != sqliteHeader)
        throw Error(QStringLiteral("The journal \"%1\" is not a journal of this program (it is not "
                                   "an SQLite database). Move it aside or delete it; a new "
                                   "journal is started then.")
                        .arg(file_));
}

void JournalDatabase::connect() {
    disconnect();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(file_);
    if (!db.open())
        throw failure(db.lastError());
    // A commit is on the disk before the log's commit that follows it; with SQLite's write-ahead
    // log (below) that costs one flush per commit.
    run(QStringLiteral("PRAGMA synchronous = FULL"));
}

void JournalDatabase::checkOwnership() {
    const qint64 owner =
        scalar(QStringLiteral("SELECT application_id FROM pragma_application_id")).toLongLong();
    const int fileVersion =
        scalar(QStringLiteral("SELECT user_version FROM pragma_user_version")).toInt();
    const bool empty = scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt() == 0;
    if (owner != applicationId && !(owner == 0 && empty))
        throw Error(QStringLiteral("The journal \"%1\" is not a journal of this program (it is "
                                   "another SQLite database). Move it aside or delete it; a new "
                                   "journal is started then.")
                        .arg(file_));
    if (fileVersion > version)
        throw Error(QStringLiteral("The journal \"%1\" was written by a newer version of this "
                                   "program (journal version %2; this version knows up to %3). "
                                   "Use the newer version, or move the journal aside to start a "
                                   "new one.")
                        .arg(file_)
                        .arg(fileVersion)
                        .arg(version));
}

void JournalDatabase::createLayout() {
    const bool laidOut = scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt() > 0;
    // The space of trimmed runs goes back to the disk when the trimming commits; only a file
    // without tables takes this.
    if (!laidOut)
        run(QStringLiteral("PRAGMA auto_vacuum = FULL"));
    // Readers (the History window, another copy of the program) never hold up a run's writes.
    run(QStringLiteral("PRAGMA journal_mode = WAL"));
    if (laidOut)
        return;
    JournalTransaction transaction(*this);
    // Another copy of the program may have laid it out meanwhile.
    if (scalar(QStringLiteral("SELECT user_version FROM pragma_user_version")).toInt() != 0)
        return;
    for (const char* statement : layout)
        run(QString::fromLatin1(statement));
    run(QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
    run(QStringLiteral("PRAGMA user_version = %1").arg(version));
    transaction.commit();
}

QSqlQuery JournalDatabase::prepare(const QString& statement) const {
    QSqlQuery query(connection());
    // Rows are read once, in order; a query that could go back would keep every row it read.
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw failure(query.lastError());
    return query;
}

void JournalDatabase::exec(QSqlQuery& query, const QVariantList& values) const {
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw failure(query.lastError());
}

QSqlQuery JournalDatabase::run(const QString& statement, const QVariantList& values) const {
    QSqlQuery query = prepare(statement);
    exec(query, values);
    return query;
}

QVariant JournalDatabase::scalar(const QString& statement, const QVariantList& values) const {
    QSqlQuery query = run(statement, values);
    if (query.next())
        return query.value(0);
    if (query.lastError().isValid())
        throw failure(query.lastError());
    return {};
}

Error JournalDatabase::failure(const QSqlError& error) const {
    const QString reason = error.text();
    bool isCode = false;
    const int code = error.nativeErrorCode().toInt(&isCode) & 0xff;
    switch (isCode ? code : -1) {
    case busy:
    case locked:
        return Error(QStringLiteral("The journal \"%1\" is in use by another program, perhaps "
                                    "another copy of this one (%2). Close it and try again.")
                         .arg(file_, reason));
    case corrupt:
    case notADatabase:
        return Error(QStringLiteral("The journal \"%1\" is damaged (%2). Move it aside or delete "
                                    "it; a new journal is started then.")
                         .arg(file_, reason));
    case full:
        return Error(QStringLiteral("The journal \"%1\" cannot be written: the disk is full (%2). "
                                    "Make room on the disk and try again.")
                         .arg(file_, reason));
    case perm:
    case readOnly:
    case cantOpen:
    default:
        return Error(QStringLiteral("The journal \"%1\" cannot be written (%2). Check that the "
                                    "file and its folder can be written.")
                         .arg(file_, reason));
    }
}

JournalTransaction::JournalTransaction(const JournalDatabase& journal) : journal_(journal) {
    journal_.run(QStringLiteral("BEGIN IMMEDIATE"));
    open_ = true;
}

JournalTransaction::~JournalTransaction() {
    if (!open_)
        return;
    try {
        journal_.run(QStringLiteral("ROLLBACK"));
    } catch (const Error&) {
        // SQLite has ended the transaction itself then (a full disk, a damaged file).
    }
}

void JournalTransaction::commit() {
    QSqlQuery commit = journal_.prepare(QStringLiteral("COMMIT"));
    if (commit.exec()) {
        open_ = false;
        return;
    }
    // Left open, the destructor rolls it back.
    throw journal_.failure(commit.lastError());
}

} // namespace qslsync
