#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace qslsync {

// One key of the host logger's registry under HKEY_CURRENT_USER, such as
// "Software\\Morvex_Log3\\TfmEditNewQso". On Windows it is the registry itself; elsewhere the
// INI file Morvex_Log3/registry.ini in the user's configuration folder stands in for it, with
// "Software\\Morvex_Log3\\X" as the group "Morvex_Log3/X". Opening a key creates it when missing.
class HostSettings {
public:
    explicit HostSettings(const QString& keyPath);
    ~HostSettings();

    bool isOpen() const;
    bool valueExists(const QString& name) const;
    QString readString(const QString& name) const;
    // Throws Error naming the key when the value cannot be stored.
    void writeString(const QString& name, const QString& value);

    // The INI stand-in's path off Windows.
    static QString standInFile();

private:
    std::unique_ptr<QSettings> settings_;
    QString group_;
};

} // namespace qslsync
