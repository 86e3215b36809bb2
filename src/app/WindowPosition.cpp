#include "WindowPosition.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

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

// How far apart two rectangles lie, squared; 0 when they touch or overlap.
qint64 squaredGap(const QRect& a, const QRect& b) {
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

// The corner as stored when the window's frame there overlaps a screen; otherwise (the screen it
// was on is gone, or the desktop has shrunk) the nearest corner that puts the frame on the
// nearest screen, its top-left corner in sight when the frame is larger than the screen.
QPoint cornerOnAScreen(const QPoint& corner, const QSize& frameSize) {
    const QRect frame(corner, frameSize);
    const QScreen* nearest = nullptr;
    qint64 nearestGap = std::numeric_limits<qint64>::max();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.intersects(frame))
            return corner;
        if (const qint64 gap = squaredGap(area, frame); gap < nearestGap) {
            nearest = screen;
            nearestGap = gap;
        }
    }
    if (!nearest)
        return corner;
    const QRect area = nearest->availableGeometry();
    return {std::max(area.left(), std::min(corner.x(), area.right() + 1 - frame.width())),
            std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - frame.height()))};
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
        window.move(cornerOnAScreen({*left, *top}, window.frameGeometry().size()));
}

} // namespace qslsync
