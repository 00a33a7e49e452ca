#include "platform/WorkPools.h"

#include <QThread>
#include <QThreadPool>

namespace WorkPools {

QThreadPool& userInitiated()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("userInitiated"));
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
        return created;
    }();
    return *pool;
}

} // namespace WorkPools
