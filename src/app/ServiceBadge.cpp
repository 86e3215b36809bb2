/*
 * Draws a service badge in place of QLabel's own painting: a rounded rectangle filled with a
 * vertical gradient of the badge colour, with the label text as a bold name and the subtitle
 * beneath it. Each font starts from a size derived from the badge and shrinks one pixel at a time
 * until the text fits. mouseReleaseEvent turns a left-button release inside the badge into
 * clicked().
 */
#include "ServiceBadge.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qslsync {

ServiceBadge::ServiceBadge(const QString& name, const QString& subtitle, const QColor& colour,
                           QWidget* parent)
    : QLabel(name, parent), subtitle_(subtitle), colour_(colour) {}

void ServiceBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Insets the frame by 3 pixels on each side so the 2-pixel outline is not clipped at the
    // widget edge.
    const QRectF frame = QRectF(rect()).adjusted(3, 3, -3, -3);
    // The corner radius is 12% of the shorter side. A 100×60 widget gives a 94×54 frame and a
    // radius of 6.48.
    const qreal radius = qMin(frame.width(), frame.height()) * 0.12;
    QPainterPath outline;
    outline.addRoundedRect(frame, radius, radius);
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, colour_.lighter(135));
    fill.setColorAt(1, colour_.darker(130));
    painter.fillPath(outline, fill);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
    painter.drawPath(outline);

    // The name as large as the badge allows, the subtitle below it.
    const QRectF inner = frame.adjusted(frame.width() * 0.08, 0, -frame.width() * 0.08, 0);
    QFont nameFont = font();
    nameFont.setBold(true);
    // The name starts at 36% of the frame height and never below 10 pixels. A 54-pixel frame
    // starts it at 19 pixels.
    nameFont.setPixelSize(qMax(10, static_cast<int>(frame.height() * 0.36)));
    // Shrinks the name until it fits the inner width, which leaves 8% margins. At 10 pixels it
    // stops shrinking and may overflow.
    while (nameFont.pixelSize() > 10 &&
           QFontMetricsF(nameFont).horizontalAdvance(text()) > inner.width())
        nameFont.setPixelSize(nameFont.pixelSize() - 1);
    QFont subtitleFont = font();
    // The subtitle is a third of the name's size, but at least 9 pixels: a 30-pixel name gives 10,
    // and a 19-pixel name gives 6, raised to 9.
    subtitleFont.setPixelSize(qMax(9, nameFont.pixelSize() / 3));
    while (subtitleFont.pixelSize() > 9 &&
           QFontMetricsF(subtitleFont).horizontalAdvance(subtitle_) > inner.width())
        subtitleFont.setPixelSize(subtitleFont.pixelSize() - 1);

    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal subtitleHeight = QFontMetricsF(subtitleFont).height();
    // Centres the name and subtitle together as one block on the frame's vertical centre.
    const qreal top = frame.center().y() - (nameHeight + subtitleHeight) / 2;
    painter.setPen(Qt::white);
    painter.setFont(nameFont);
    painter.drawText(QRectF(inner.left(), top, inner.width(), nameHeight), Qt::AlignCenter, text());
    painter.setFont(subtitleFont);
    painter.setPen(QColor(255, 255, 255, 220));
    painter.drawText(QRectF(inner.left(), top + nameHeight, inner.width(), subtitleHeight),
                     Qt::AlignCenter, subtitle_);
}

void ServiceBadge::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the widget counts, so a press dragged off the badge before release
    // does not emit clicked. The event still goes on to QLabel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace qslsync
