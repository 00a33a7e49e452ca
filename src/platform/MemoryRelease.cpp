#include "platform/MemoryRelease.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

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

} // namespace

namespace MemoryRelease {

void limitHeaps()
{
    capArenas(kHeapCount);
}

void releaseFreeMemory()
{
    trimHeaps();
}

void releaseInBackground()
{
    QThreadPool::globalInstance()->start([] { releaseFreeMemory(); });
}

void releaseWhenIdle()
{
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
