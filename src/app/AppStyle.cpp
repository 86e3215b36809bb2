/*
 * Sets the application's look in one call: it registers the compiled-in resources and reads the
 * style sheet from them. Only once the sheet has opened does it switch to the Fusion style, the
 * dark-cyan palette and the sheet, so a missing sheet leaves every setting as it was.
 */
#include "AppStyle.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyleFactory>

// The resources live in a static library, so they are registered by hand.
static void initialiseStyleResources() {
    Q_INIT_RESOURCE(app);
}

namespace qslsync {

namespace {

// Disabled text, button text and window text share the placeholder's muted colour; tooltips swap
// the window and text colours, dark text on a light ground.
QPalette darkCyanPalette() {
    QPalette palette;
    const QColor window(0x0e, 0x3b, 0x40);
    const QColor base(0x07, 0x2a, 0x2e);
    const QColor text(0xe8, 0xf8, 0xf8);
    const QColor accent(0x1f, 0xa3, 0xad);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x15, 0x53, 0x5a));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, text);
    palette.setColor(QPalette::ToolTipText, window);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8f, 0xb3, 0xb5));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8f, 0xb3, 0xb5));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8f, 0xb3, 0xb5));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8f, 0xb3, 0xb5));
    return palette;
}

} // namespace

bool ApplyCyanNight(QApplication& application) {
    initialiseStyleResources();
    QFile sheet(QStringLiteral(":/styles/CyanNight.qss"));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString styleSheet = QString::fromUtf8(sheet.readAll());
    // Fonts set on a window reach its controls, as they do without a style sheet.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    // When Fusion cannot be created, the current style stays, but the palette and the sheet are
    // still applied.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(darkCyanPalette());
    application.setStyleSheet(styleSheet);
    return true;
}

} // namespace qslsync
