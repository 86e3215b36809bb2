#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qslsync {

class LogDatabase;

// Some fields of some QSOs of one table, as the log holds them now, read by primary key (the
// table's first column) in a few statements. What is gone is told apart: the table, a field, a
// QSO.
class LogRowValues {
public:
    // Throws Error when the log cannot be read; a table or field that does not exist is no error.
    static LogRowValues read(LogDatabase& database, const QString& table, const QStringList& fields,
                             const QVariantList& keys);

    bool tableExists() const { return tableExists_; }
    // Field names are compared without regard to case, as the log's database does.
    bool hasField(const QString& field) const;
    bool hasRow(const QVariant& key) const;
    // Null when the row or field is not there.
    QVariant value(const QVariant& key, const QString& field) const;

private:
    bool tableExists_ = false;
    QHash<QString, int> fieldIndexes_;  // by the lower-case name
    QHash<QString, QVariantList> rows_; // by the key's text
};

} // namespace qslsync
