/*
 * Shows message boxes, or hands them to a replaceable presenter kept in a function-local static.
 * When a presenter is set, no box is built and nothing waits for the user. RunGuarded sends any
 * exception that escapes a handler to the error box.
 */
#include "ErrorBox.h"

#include "ProductName.h"
#include "core/Error.h"

#include <QMessageBox>
#include <utility>

namespace qslsync {

namespace {

MessageBoxPresenter& presenter() {
    static MessageBoxPresenter instance;
    return instance;
}

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void ShowMessageBox(QWidget* parent, MessageIcon icon, const QString& text) {
    // A non-empty presenter takes the message in place of the box, so no modal loop runs.
    if (presenter()) {
        presenter()(icon, text);
        return;
    }
    QMessageBox box(boxIcon(icon), ProductName(), text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    ShowMessageBox(parent, MessageIcon::Error, message);
}

void RunGuarded(QWidget* parent, const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& error) {
        ShowErrorBox(parent, error.message());
    } catch (const std::exception& error) {
        ShowErrorBox(parent, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        // Whatever was thrown, the action ends here and the window stays usable.
        ShowErrorBox(parent, QStringLiteral("An unexpected error ended the action. Try it "
                                            "again; if it happens again, please report it."));
    }
}

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter replacement) {
    // Installs the replacement and returns the old presenter, so a caller can put it back
    // afterwards.
    return std::exchange(presenter(), std::move(replacement));
}

} // namespace qslsync
