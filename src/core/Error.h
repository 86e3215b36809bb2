#pragma once

#include <QString>
#include <stdexcept>

namespace qslsync {

// An error a user can meet: its message says what failed and what to do, and never holds a
// secret. Every handler of the window catches it and shows the message in the error box.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace qslsync
