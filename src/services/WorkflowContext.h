#pragma once

#include "ServiceSettings.h"
#include "WorkflowUi.h"
#include "hostlog/HostConfig.h"

namespace qslsync {

class LogDatabase;

// What a workflow run works with: the host configuration, the log database, the window and the
// service addresses. Created by the window for each run.
struct WorkflowContext {
    HostConfig& config;
    LogDatabase& database;
    WorkflowUi& ui;
    ServiceSettings services;
};

} // namespace qslsync
