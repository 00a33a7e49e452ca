#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <unistd.h>

bool MainThread::isCurrent()
{
    if (const QCoreApplication* application = QCoreApplication::instance())
        return QThread::currentThread() == application->thread();
    // On Linux the first thread's id is the process id.
    return ::gettid() == ::getpid();
}

void MainThread::violated(const char* function)
{
    qFatal("%s is for the main thread only, and was called from another thread", function);
    std::abort();
}
