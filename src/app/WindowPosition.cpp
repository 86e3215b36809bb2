#include "WindowPosition.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace qslsync {

namespace {

const QString leftKey = QStringLiteral("Left");
const QString topKey = QStringLiteral("Top");
const QString pixelsPerInchKey = QStringLiteral("PixelsPerInch");

std::optional<int> intValue(const IniEntries& entries, const QString& key) {
    const auto text = IniValue(entries, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

int ScreenDotsPerInch(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
}

void AppendWindowPosition(IniEntries& entries, const QWidget& window) {
    const QPoint corner = window.pos();
    entries.append({leftKey, QString::number(corner.x())});
    entries.append({topKey, QString::number(corner.y())});
    entries.append({pixelsPerInchKey, QString::number(ScreenDotsPerInch(window))});
}

void RestoreWindowPosition(const IniEntries& entries, QWidget& window) {
    const auto left = intValue(entries, leftKey);
    const auto top = intValue(entries, topKey);
    const auto dotsPerInch = intValue(entries, pixelsPerInchKey);
    if (left && top && dotsPerInch && *dotsPerInch == ScreenDotsPerInch(window))
        window.move(*left, *top);
}

} // namespace qslsync
