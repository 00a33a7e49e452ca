#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem(const QString& folder, qint64 bytes)
    : m_folder(folder)
    , m_filler(QFile::encodeName(folder + QStringLiteral("/.filler")))
{
    if (::geteuid() != 0)
        return;
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    m_mounted
        = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        == 0;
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
    const int descriptor = ::open(m_filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // Large pieces first, then down to single bytes: the last page is taken too.
    static const QByteArray chunk(64 * 1024, 'x');
    for (qsizetype size = chunk.size(); size >= 1; size /= 2) {
        while (::write(descriptor, chunk.constData(), size_t(size)) == size) { }
    }
    ::close(descriptor);
    const QByteArray probe = QFile::encodeName(m_folder + QStringLiteral("/.probe"));
    const int test = ::open(probe.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (test < 0)
        return errno == ENOSPC;
    const bool full = ::write(test, "x", 1) < 0 && errno == ENOSPC;
    ::close(test);
    ::unlink(probe.constData());
    return full;
}

void SmallFileSystem::freeSpace()
{
    ::unlink(m_filler.constData());
}
