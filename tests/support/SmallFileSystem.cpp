#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

QString fillerOf(const QString& folder)
{
    return folder + QStringLiteral("/filler");
}

} // namespace

SmallFileSystem::SmallFileSystem(const QString& folder, qint64 bytes)
    : m_folder(folder)
{
    if (::geteuid() != 0) {
        m_failure = QStringLiteral("mounting a file system needs root");
        return;
    }
    if (!QDir().mkpath(folder)) {
        m_failure = QStringLiteral("no folder to mount on");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        != 0) {
        m_failure = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallFileSystem::fill()
{
    if (!m_mounted)
        return false;
    const int fd = ::open(QFile::encodeName(fillerOf(m_folder)).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    // Large writes first, then smaller ones down to a byte: a page partly written by the last large one is
    // filled too.
    static const char zeros[64 * 1024] = {};
    for (size_t chunk = sizeof zeros; chunk >= 1; chunk /= 2) {
        while (::write(fd, zeros, chunk) == ssize_t(chunk)) { }
    }
    const bool full = ::write(fd, zeros, 1) < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

void SmallFileSystem::empty()
{
    QFile::remove(fillerOf(m_folder));
}
