/*
 * Shows the result of an upload check: the report's lines as read-only text and, below them, one
 * row per overdue upload with its verdict and a "Send again" button. showReport deletes the
 * previous rows and builds new ones each time. Each button calls the function given to the
 * constructor with its own copy of the upload record, and disables itself only when that call
 * returns true, so a failed send can be tried again.
 */
#include "UploadCheckWindow.h"

#include "WindowFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace qslsync {

UploadCheckWindow::UploadCheckWindow(SendAgain sendAgain, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      sendAgain_(std::move(sendAgain)) {
    setObjectName(QStringLiteral("frmUploadCheck"));
    // Closing the main window ends the program, also while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("LoTW upload check"));
    setFont(WindowFont(8));
    resize(460, 260);

    text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("mUploadCheck"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    overdue = new QWidget(this);
    overdueRows = new QVBoxLayout(overdue);
    overdueRows->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text, 1);
    layout->addWidget(overdue);
}

void UploadCheckWindow::showReport(const UploadCheckReport& report) {
    text->setPlainText(report.lines().join(QLatin1Char('\n')));
    // takeAt(0) is repeated until the layout is empty; deleting each row's widget also deletes its
    // label and button.
    while (QLayoutItem* row = overdueRows->takeAt(0)) {
        delete row->widget();
        delete row;
    }
    for (const CheckedUpload& checked : report.uploads) {
        if (!checked.overdue)
            continue;
        auto* row = new QWidget(overdue);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(UploadVerdict(checked), row);
        label->setWordWrap(true);
        auto* button = new QPushButton(QStringLiteral("Send again"), row);
        button->setObjectName(QStringLiteral("btnSendAgain"));
        // The record is copied into the handler, so it outlives the report it came from.
        const LotwUploadRecord upload = checked.upload;
        connect(button, &QPushButton::clicked, this, [this, button, upload] {
            if (sendAgain_(upload))
                button->setEnabled(false);
        });
        rowLayout->addWidget(label, 1);
        rowLayout->addWidget(button);
        overdueRows->addWidget(row);
    }
    // raise brings the window to the front when it is already open.
    show();
    raise();
}

} // namespace qslsync
