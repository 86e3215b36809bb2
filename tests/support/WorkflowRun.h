#pragma once

#include "LogFile.h"
#include "RecordingUi.h"
#include "SeamGuard.h"
#include "TestClock.h"
#include "TestHostWindows.h"
#include "TestProfile.h"
#include "hostlog/HostConfig.h"
#include "hostlog/LogDatabase.h"
#include "services/ServiceSettings.h"
#include "services/WorkflowContext.h"

#include <QStringList>
#include <QVariant>

namespace qslsync {

// What a test runs: one of the workflows, the Club Log upload of a file the user picked, or the
// opening of the ignore list.
enum class TestedWorkflow { LotwUpload, LotwDownload, EqslDownload, ClubLogOnDemand, IgnoreList };

// A workflow run on a fresh test profile (the logs Main and Portable form the set "Home", Contest
// its own), with the database open, the window recorded, the services' settings given, and the
// profile's log file at hand beside it; the downloads ask for what arrived since 1 January 2024.
// While it lives, its clock hurries through the program's waits (set clock.utc for a fixed
// moment), its host windows count the clicks on the log selector, and the text files the run
// opens are collected.
struct WorkflowRun {
    explicit WorkflowRun(const ServiceSettings& services = {}, int qsosPerLog = 0);

    TestClock clock{TestClock::Ticks::Hurried};
    TestHostWindows host;
    TestProfile profile;
    HostConfig config;
    LogDatabase database;
    RecordingUi ui;
    ServiceSettings services;
    QStringList opened;
    LogFile log;

    WorkflowContext context() { return WorkflowContext{config, database, ui, services}; }
    // Runs the workflow to its end; the message of the Error that ended it, or a null text.
    // adifPath is the file of a Club Log upload.
    QString errorOf(TestedWorkflow workflow, const QString& adifPath = {});

    QStringList setTables() const;
    QStringList allTables() const { return profile.profile().logTables; }
    // A value of the host logger's key "Software\Morvex_Log3\TfmSendQSOstoLotW".
    QVariant registryValue(const QString& name) const;
    void removeRegistryValue(const QString& name);
    QString programFile(const QString& name) const { return profile.programFolder() + name; }

private:
    SeamGuards seams_;
};

QByteArray FileBytes(const QString& path);

} // namespace qslsync

Q_DECLARE_METATYPE(qslsync::TestedWorkflow)
