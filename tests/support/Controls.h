#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace qslsync {

// The window's control with that object name, the name stored state and the style sheet know it
// by. Ends the test program with a message naming the control when the window holds none of that
// type, so a renamed or missing control is told at once.
template <typename Widget> Widget* Control(const QObject& window, const char* objectName) {
    auto* control = window.findChild<Widget*>(QLatin1String(objectName));
    if (!control)
        qFatal("%s holds no %s named \"%s\"", qPrintable(window.objectName()),
               Widget::staticMetaObject.className(), objectName);
    return control;
}

} // namespace qslsync
