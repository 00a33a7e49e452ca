#include "platform/MemoryRelease.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <mutex>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

#ifdef __GLIBC__
void trimHeaps()
{
    // Every arena, free pages inside it included, not only the top of the main heap.
    malloc_trim(0);
}

void capArenas(int count)
{
    mallopt(M_ARENA_MAX, count);
}
#else
void trimHeaps()
{
}

void capArenas(int)
{
}
#endif

// Never destroyed, like the steps: a release may run on a pool thread while the process exits.
std::mutex& stepsMutex()
{
    static auto* const mutex = new std::mutex;
    return *mutex;
}

std::vector<std::function<void()>>& steps()
{
    static auto* const list = new std::vector<std::function<void()>>;
    return *list;
}

} // namespace

namespace MemoryRelease {

void limitHeaps()
{
    capArenas(kHeapCount);
}

void addReleaseStep(std::function<void()> step)
{
    const std::lock_guard lock(stepsMutex());
    steps().push_back(std::move(step));
}

void releaseFreeMemory()
{
    std::vector<std::function<void()>> run;
    {
        const std::lock_guard lock(stepsMutex());
        run = steps();
    }
    for (const std::function<void()>& step : run)
        step();
    trimHeaps();
}

void releaseInBackground()
{
    QThreadPool::globalInstance()->start([] { releaseFreeMemory(); });
}

void releaseWhenIdle()
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    static QPointer<QTimer> timer;
    if (!timer) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        timer = new QTimer(application);
        timer->setSingleShot(true);
        timer->setInterval(kIdleDelayMs);
        QObject::connect(timer, &QTimer::timeout, application, [] { releaseInBackground(); });
    }
    timer->start();
}

} // namespace MemoryRelease
