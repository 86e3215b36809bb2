#include "TfrmClublog.h"

#include "ErrorBox.h"
#include "IniSection.h"
#include "WindowFont.h"
#include "WindowPosition.h"
#include "hostlog/AppPaths.h"

#include <QPlainTextEdit>

namespace qslsync {

namespace {

const QString kSection = QStringLiteral("TfrmClublog");

QString iniPath() {
    return ProgramFile(QStringLiteral("lotw.ini"));
}

} // namespace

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

    mClublog = new QPlainTextEdit(this);
    mClublog->setObjectName(QStringLiteral("mClublog"));
    mClublog->setGeometry(0, 0, 370, 110);
    QFont textFont = windowFont;
    textFont.setPointSize(10);
    mClublog->setFont(textFont);
    mClublog->setReadOnly(true);
    mClublog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mClublog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mClublog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mClublog->setFocusPolicy(Qt::ClickFocus);

    move(927, 549);
    RunGuarded(this, [this] { RestoreWindowPosition(ReadIniSection(iniPath(), kSection), *this); });
}

TfrmClublog::~TfrmClublog() {
    RunGuarded(nullptr, [this] { savePosition(); });
}

void TfrmClublog::openReport() {
    mClublog->clear();
    show();
    raise();
}

void TfrmClublog::addLine(const QString& line) {
    QString text = line;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    mClublog->appendPlainText(text);
}

void TfrmClublog::closeReport() {
    hide();
}

void TfrmClublog::savePosition() {
    IniEntries entries;
    AppendWindowPosition(entries, *this);
    WriteIniSection(iniPath(), kSection, entries);
}

} // namespace qslsync
