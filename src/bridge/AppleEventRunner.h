#pragma once

#include "platform/HostScriptRunner.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QThreadPool>

// Runs the program's host scripts one at a time, in the order they were asked for, on one worker thread
// ("com.sablewick.glyphora.applescript"), so the program never talks to the hosts from two scripts at
// once and never blocks the main thread while a host answers. Callers await the outcome and resume on
// their own (main) thread. A script that waits for its host holds up every later one, from any caller.
class AppleEventRunner {
public:
    using Outcome = HostScriptOutcome;

    explicit AppleEventRunner(HostScriptRunner& runner);
    // Waits for the scripts already queued.
    ~AppleEventRunner();
    AppleEventRunner(const AppleEventRunner&) = delete;
    AppleEventRunner& operator=(const AppleEventRunner&) = delete;

    // With `list` the result is read as a list of texts joined with line feeds. Never fails: every
    // problem is a failure outcome.
    QCoro::Task<Outcome> run(QString source, bool list = false);

private:
    HostScriptRunner& m_runner;
    QThreadPool m_queue;
};
