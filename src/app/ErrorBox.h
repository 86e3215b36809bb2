#pragma once

#include "services/WorkflowUi.h"

#include <QString>
#include <functional>

class QWidget;

namespace qslsync {

// A message box with the icon, one OK button and the program's name as its title; waits for
// the user.
void ShowMessageBox(QWidget* parent, MessageIcon icon, const QString& text);
// The box for an error that escaped a handler.
void ShowErrorBox(QWidget* parent, const QString& message);

// Runs a handler's body; an error of any type that escapes it is shown in the error box and the
// program goes on.
void RunGuarded(QWidget* parent, const std::function<void()>& body);

// Tests see the boxes instead of having to answer them; an empty presenter puts the real boxes
// back. Returns the presenter replaced.
using MessageBoxPresenter = std::function<void(MessageIcon, const QString&)>;
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

} // namespace qslsync
