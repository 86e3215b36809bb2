/*
 * A small fixed-size window that stays on top and shows a Club Log report as read-only, unwrapped
 * text. openReport clears the text and shows the window, addLine appends one report line, and
 * closeReport hides it. The window is only hidden, never deleted, so the same instance serves
 * every report.
 */
#include "TfrmClublog.h"

#include "WindowFont.h"

#include <QPlainTextEdit>

namespace qslsync {

TfrmClublog::TfrmClublog(QWidget* parent)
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

    // The text box fills the whole 370×110 client area; the window has no other controls.
    mClublog = new QPlainTextEdit(this);
    mClublog->setObjectName(QStringLiteral("mClublog"));
    mClublog->setGeometry(0, 0, 370, 110);
    QFont textFont = windowFont;
    textFont.setPointSize(10);
    mClublog->setFont(textFont);
    mClublog->setReadOnly(true);
    // Lines are never wrapped, so long report lines keep their layout and are reached with the
    // horizontal scroll bar.
    mClublog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mClublog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mClublog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Takes focus only on a click, so the window does not pull keyboard focus while lines are
    // being added.
    mClublog->setFocusPolicy(Qt::ClickFocus);

    // Until the main window puts it where it was last time.
    move(927, 549);
}

void TfrmClublog::openReport() {
    // The text is cleared first so each report starts empty rather than continuing the previous
    // one.
    mClublog->clear();
    show();
    raise();
}

void TfrmClublog::addLine(const QString& line) {
    QString text = line;
    // Turns CR LF pairs into plain line breaks so no stray carriage returns end up in the text.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    mClublog->appendPlainText(text);
}

void TfrmClublog::closeReport() {
    hide();
}

} // namespace qslsync
