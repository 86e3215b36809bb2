#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace qslsync {

enum class ReportForm { Lotw, Eqsl };

// One confirmation read from a LoTW report or an eQSL inbox file.
struct ReportQso {
    QString call;
    QString band;
    // Set by normalisation: band holds the MHz text of a band of the band table. Otherwise band
    // keeps the name as read, and the confirmation is never searched.
    bool bandKnown = false;
    QString mode;
    QString submode;
    QString qsoDateText;
    QDate qsoDate; // set by normalisation
    QString timeOn;
    QString iota;
    QString grid;
    QString state;
    QString county;

    void clear() { *this = ReportQso(); }
    bool operator==(const ReportQso&) const = default;
};

// The value of a tag such as "<CALL:" on a line, or none when the tag is absent. Typed reads
// the "<QSO_DATE:8:D>" form.
std::optional<QString> ReadReportTag(const QString& line, const QString& tag, bool typed);
// Reads one line of a LoTW report into the record being gathered; true when the line ends it.
// The caller empties the record once it has handled it.
bool ReadLotwLine(ReportQso& record, const QString& line);
// Reads one line of an eQSL inbox file; true when it held a confirmation.
bool ReadEqslLine(ReportQso& record, const QString& line);
// Reads one line in the report's form: true when a confirmation is complete.
bool ReadReportLine(ReportForm form, ReportQso& record, const QString& line);
// Brings the record into the host logger's form; throws Error for a bad time or date.
void NormaliseReportQso(ReportQso& record, ReportForm form);
// "date time call band mode", the date in the system's short date format.
QString UnmatchedLine(const ReportQso& record);

} // namespace qslsync
