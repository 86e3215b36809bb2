#include "ClubLogInfoWindow.h"

#include "WindowFont.h"

#include <QPlainTextEdit>

namespace qslsync {

ClubLogInfoWindow::ClubLogInfoWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmClublog"));
    // Closing the main window ends the program, also while this window shows a report.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Clublog info"));
    const QFont windowFont = WindowFont(8);
    setFont(windowFont);
    setFixedSize(370, 110);

    report = new QPlainTextEdit(this);
    report->setObjectName(QStringLiteral("mClublog"));
    report->setGeometry(0, 0, 370, 110);
    QFont textFont = windowFont;
    textFont.setPointSize(10);
    report->setFont(textFont);
    report->setReadOnly(true);
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    report->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    report->setFocusPolicy(Qt::ClickFocus);

    // Compatibility: where it has always first appeared, until the main window puts it where it
    // was last time.
    move(927, 549);
}

void ClubLogInfoWindow::openReport() {
    report->clear();
    show();
    raise();
}

void ClubLogInfoWindow::addLine(const QString& line) {
    QString text = line;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    report->appendPlainText(text);
}

void ClubLogInfoWindow::closeReport() {
    hide();
}

} // namespace qslsync
