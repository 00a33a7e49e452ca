#pragma once

#include "bridge/AppleEventRunner.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>

// Runs an external program (never through a shell: the arguments reach it as they are) and turns what it
// printed into an outcome of the host-script conventions, so a reply line of DaVinci Resolve's script
// reads like a host's script value.
//
// Both pipes are drained while the child runs, so a chatty child never stalls on a full pipe; only the
// last kOutputLimit bytes of each are kept. At the time-out the child is asked to terminate (SIGTERM), the
// caller gets the time-out failure at once, and a child still there kKillDelay later is killed; the child
// is always reaped. The time-out and the kill run on the scheduler.
class ProcessRunner {
public:
    using Outcome = AppleEventRunner::Outcome;

    static constexpr qsizetype kOutputLimit = 1024 * 1024;
    static constexpr std::chrono::milliseconds kKillDelay { 2000 };
    static constexpr int kLaunchFailed = -1;
    static constexpr int kTimedOut = -2;

    explicit ProcessRunner(Scheduler& scheduler)
        : m_scheduler(scheduler)
    {
    }
    // Children still running go on to their end, reaped, but neither touch the scheduler nor resume their
    // callers once the runner has gone.
    ~ProcessRunner();
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    // The child's environment is the program's own with `environment` merged over it.
    QCoro::Task<Outcome> run(
        QString program, QStringList arguments, QHash<QString, QString> environment, double timeoutSeconds);

    // What a child that ended left: the last line beginning with "OK|" or "ERR|" when there is one; the
    // whole output when a marker only occurs inside lines; else a failure with the exit status and the
    // last 300 characters of the trimmed error output (or a sentence saying it printed nothing). Output
    // that is not UTF-8 counts as empty.
    static Outcome outcome(const QByteArray& output, const QByteArray& error, int status);

private:
    Scheduler& m_scheduler;
    QList<QPointer<QObject>> m_runs; // the runs started here, gone once they delete themselves
};
