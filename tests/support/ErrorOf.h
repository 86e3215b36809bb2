#pragma once

#include "core/Error.h"

#include <QString>
#include <functional>

namespace qslsync {

// The message of the Error the action throws; empty when it throws none.
inline QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.message();
    }
    return QString();
}

} // namespace qslsync
