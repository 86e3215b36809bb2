#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace simulator {

// An answer of one of the simulated services, before faults are applied to it.
struct Reply {
    int status = 200;
    QByteArray contentType = "text/html";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

} // namespace simulator
