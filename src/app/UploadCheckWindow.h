#pragma once

#include "services/UploadCheckReport.h"

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QVBoxLayout;

namespace qslsync {

// The window that shows what a check of the LoTW uploads found: its lines, and for each overdue
// upload a "Send again" button. Not modal, so a check after a download never stops the user.
class UploadCheckWindow : public QWidget {
    Q_OBJECT
public:
    // sendAgain runs "Send again" for an upload; true when it ran to its end.
    using SendAgain = std::function<bool(const LotwUploadRecord& upload)>;

    UploadCheckWindow(SendAgain sendAgain, QWidget* parent = nullptr);

    // Replaces what the window shows and brings it to the front.
    void showReport(const UploadCheckReport& report);

private:
    SendAgain sendAgain_;
    QPlainTextEdit* text; // "mUploadCheck"
    QWidget* overdue;     // "Send again" buttons, one row an overdue upload
    QVBoxLayout* overdueRows;
};

} // namespace qslsync
