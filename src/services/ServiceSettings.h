#pragma once

#include <QString>
#include <QUrl>

namespace qslsync {

// The addresses of the three services and the Club Log application key: built-in defaults,
// each overridable in the [Services] section of lotw.ini.
struct ServiceSettings {
    QString lotw = QStringLiteral("https://lotw.arrl.org");
    QString eqsl = QStringLiteral("https://www.eqsl.cc");
    QString clubLog = QStringLiteral("https://clublog.org");
    QString clubLogApiKey = QStringLiteral("3b7a0c1d8e2f46a9c05b7d3e1f8a2c64b0d9e7a1");
    // A PEM file of further trusted root certificates; empty for none.
    QString caCertificates;

    // Reads [Services] of lotw.ini; missing keys, and a file that cannot be read, keep the
    // defaults.
    static ServiceSettings load(const QString& iniPath);
    // The lotw.ini next to the executable.
    static ServiceSettings loadDefault();

    // A base address checked for use: scheme, host and optional port, no trailing "/"; plain
    // http only for a loopback host. Throws Error naming the setting when it is malformed.
    static QUrl checkedBase(const QString& address, const QString& settingName);
};

} // namespace qslsync
