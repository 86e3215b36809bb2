#pragma once

#include <QString>

namespace qslsync {

// What tells a LoTW report apart. Compatibility: a report is told by its header line, as the
// host logger tells it.
inline const QString lotwReportHeader = QStringLiteral("ARRL Logbook of the World Status Report");
// The last line of every complete report.
inline const QString lotwReportEnd = QStringLiteral("<APP_LoTW_EOF>");
// LoTW's answer to a wrong login, told by its text in any case.
inline const QString lotwLoginRefused = QStringLiteral("Username/password incorrect");
// What the program says to it.
inline const QString lotwLoginRefusedAdvice =
    QStringLiteral("LoTW refused the user name or password. Check the LoTW login and password of "
                   "this log in Morvex_Log.");

} // namespace qslsync
