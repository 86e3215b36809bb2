#pragma once

#include "SimulatorState.h"

#include <httplib.h>

namespace simulator {

// Puts the simulated services and the control endpoints (/_sim/...) on an httplib server.
void InstallRoutes(httplib::Server& server, SimulatorState& state);

} // namespace simulator
