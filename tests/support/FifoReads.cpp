/*
 * Checks that code reading a FIFO does not block waiting for a writer: the read runs on a worker
 * thread that is polled, and a read still blocked at the bound is freed by writers that open and
 * close the FIFO.
 */
#include "FifoReads.h"

#include "Eventually.h"

#include <QFile>
#include <QFuture>
#include <QThread>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

void releaseFifo(const QString& fifo)
{
    // O_NONBLOCK keeps this open from blocking when no reader is waiting; the open then fails and
    // nothing happens.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
}

bool endsWithoutWaiting(const QString& fifo, const std::function<void()>& read)
{
    return endsWithoutWaiting(QStringList { fifo }, read);
}

bool endsWithoutWaiting(const QStringList& fifos, const std::function<void()>& read)
{
    QFuture<void> running = QtConcurrent::run(read);
    // Polls every 10 ms until the worker ends or kEventuallyMs has passed.
    for (int waited = 0; waited < kEventuallyMs && !running.isFinished(); waited += 10)
        QThread::msleep(10);
    if (running.isFinished())
        return true;
    // The reader may be between its checks and its open: free it until it ends.
    while (!running.isFinished()) {
        for (const QString& fifo : fifos)
            releaseFifo(fifo);
        QThread::msleep(10);
    }
    return false;
}
