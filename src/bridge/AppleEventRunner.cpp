#include "bridge/AppleEventRunner.h"

#include <QCoro/QCoroFuture>

#include <QtConcurrent>

AppleEventRunner::AppleEventRunner(HostScriptRunner& runner)
    : m_runner(runner)
{
    // One thread that never retires: the pool's queue is first in, first out for tasks of one priority.
    m_queue.setMaxThreadCount(1);
    m_queue.setExpiryTimeout(-1);
    m_queue.setObjectName(QStringLiteral("com.sablewick.glyphora.applescript"));
}

AppleEventRunner::~AppleEventRunner()
{
    m_queue.waitForDone();
}

QCoro::Task<AppleEventRunner::Outcome> AppleEventRunner::run(QString source, bool list)
{
    HostScriptRunner* runner = &m_runner;
    // The future is a named local, never awaited in place: see platform/Guarded.h.
    QFuture<Outcome> running
        = QtConcurrent::run(&m_queue, [runner, source, list] { return runner->run(source, list); });
    co_return co_await running;
}
