#pragma once

#include "ServiceSettings.h"
#include "WorkflowUi.h"
#include "hostlog/HostConfig.h"
#include "hostlog/Journal.h"

namespace qslsync {

class LogDatabase;

// What a workflow run works with: the host configuration, the log database, the window, the
// service addresses and the journal of changes (see JournaledRun.h). Created by the window for
// each run.
struct WorkflowContext {
    HostConfig& config;
    LogDatabase& database;
    WorkflowUi& ui;
    ServiceSettings services;
    Journal& journal = Journal::current();
};

} // namespace qslsync
