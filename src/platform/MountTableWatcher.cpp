#include "platform/MountTableWatcher.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

MountTableWatcher::MountTableWatcher(QObject* parent)
    : QObject(parent)
{
    // The kernel remembers, per open file, the last change a poll reported: nothing is read from it.
    m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountTableWatcher::changed);
}

MountTableWatcher::~MountTableWatcher()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}
