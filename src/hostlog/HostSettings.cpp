#include "HostSettings.h"

#include "core/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qslsync {

namespace {

#ifndef Q_OS_WIN
// "Software\\Morvex_Log3\\TfmEditNewQso" is the group "Morvex_Log3/TfmEditNewQso" of the stand-in.
QString standInGroup(const QString& keyPath) {
    QString group = keyPath;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QLatin1String software("Software/");
    if (group.startsWith(software, Qt::CaseInsensitive))
        group.remove(0, software.size());
    return group;
}

// Creating the key: the folder and the file must exist and be writable, as a registry key
// opened for writing would be.
bool createStandIn(const QString& file) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QFile touch(file);
    return touch.open(QIODevice::ReadWrite);
}
#endif

} // namespace

HostSettings::HostSettings(const QString& keyPath) {
#ifdef Q_OS_WIN
    // QSettings opens the key for writing and creates it when missing.
    settings_ = std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + keyPath,
                                            QSettings::NativeFormat);
#else
    const QString file = standInFile();
    if (!createStandIn(file))
        return;
    settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
    group_ = standInGroup(keyPath) + QLatin1Char('/');
#endif
}

HostSettings::~HostSettings() = default;

bool HostSettings::isOpen() const {
    return settings_ && settings_->status() == QSettings::NoError && settings_->isWritable();
}

bool HostSettings::valueExists(const QString& name) const {
    return isOpen() && settings_->contains(group_ + name);
}

QString HostSettings::readString(const QString& name) const {
    if (!isOpen())
        return QString();
    const QVariant value = settings_->value(group_ + name);
    // The INI format reads an unquoted value holding commas as a list; the registry value was
    // the whole text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void HostSettings::writeString(const QString& name, const QString& value) {
    if (isOpen()) {
        settings_->setValue(group_ + name, value);
        settings_->sync();
        if (settings_->status() == QSettings::NoError)
            return;
    }
    throw Error(QStringLiteral("Cannot store the value %1 in the host logger's settings (%2). "
                               "Check that the place is writable.")
                    .arg(name, settings_ ? settings_->fileName() : standInFile()));
}

QString HostSettings::standInFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Morvex_Log3/registry.ini");
}

} // namespace qslsync
