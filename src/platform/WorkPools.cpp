#include "platform/WorkPools.h"

#include <QThread>
#include <QThreadPool>

namespace WorkPools {

QThreadPool& userInitiated()
{
    return *QThreadPool::globalInstance();
}

QThreadPool& utility()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setThreadPriority(QThread::LowPriority);
        pool.setObjectName(QStringLiteral("utility"));
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

}  // namespace WorkPools
