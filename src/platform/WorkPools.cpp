#include "platform/WorkPools.h"

#include "platform/FontConfig.h"
#include "platform/MainThread.h"
#include "platform/MemoryRelease.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace WorkPools {

namespace {

std::atomic<bool> g_stopping { false };
bool g_stopped = false;

void stopAtApplicationEnd()
{
    stopForQuit();
}

// The application's destruction joins the pools before it destroys the platform's font database, which
// destroys fontconfig's current configuration.
void watchApplicationEnd()
{
    static const bool registered = [] {
        qAddPostRoutine(&stopAtApplicationEnd);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

QThreadPool& userInitiated()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("userInitiated"));
        watchApplicationEnd();
        return created;
    }();
    return *pool;
}

QThreadPool& utility()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("utility"));
        created->setThreadPriority(QThread::LowPriority);
        watchApplicationEnd();
        return created;
    }();
    return *pool;
}

QThreadPool& identification()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        created->setObjectName(QStringLiteral("com.sablewick.glyphora.identify"));
        return created;
    }();
    return *pool;
}

QThreadPool& fileReads()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("fileReads"));
        created->setMaxThreadCount(3 * std::max(1, QThread::idealThreadCount()));
        watchApplicationEnd();
        return created;
    }();
    return *pool;
}

static_assert(kSampleThreadExpiryMs < MemoryRelease::kIdleDelayMs);

QThreadPool& samples()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("samples"));
        created->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        created->setThreadPriority(QThread::LowPriority);
        // Idle threads end once the user has left the browser alone for a while; the heap is released
        // after that, and the renderer's idle faces are closed with it.
        created->setExpiryTimeout(kSampleThreadExpiryMs);
        return created;
    }();
    return *pool;
}

bool isStopping()
{
    return g_stopping.load(std::memory_order_relaxed);
}

bool stopForQuit(std::chrono::milliseconds limit)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    if (g_stopped)
        return true;
    g_stopped = true;
    g_stopping.store(true, std::memory_order_relaxed);
    const QDeadlineTimer deadline(limit);
    bool idle = true;
    // A task of the two pools waits for the parallel map it runs on the global pool or the file readers;
    // what is left on those after them was started on its own.
    for (QThreadPool* pool : { &userInitiated(), &utility(), &fileReads(), QThreadPool::globalInstance() })
        idle = pool->waitForDone(int(std::max<qint64>(0, deadline.remainingTime()))) && idle;
    FontConfig::close();
    return idle;
}

int finishQuit(int status, const std::function<void()>& flush, std::chrono::milliseconds limit)
{
    if (stopForQuit(limit))
        return status;
    if (flush)
        flush();
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace WorkPools
