/*
 * Mounts a size-limited tmpfs over a folder, with an optional inode limit, only when the process
 * runs as root, and detaches it on destruction. fill, takeEveryInode and makeReadOnly all return
 * false when nothing was mounted. fill takes space with one hidden file, and freeSpace deletes
 * that file to give the space back.
 */
#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem(const QString& folder, qint64 bytes, int inodes)
    : m_folder(folder)
    , m_filler(QFile::encodeName(folder + QStringLiteral("/.filler")))
{
    // When not root, the folder is not even created, and m_mounted stays false.
    if (::geteuid() != 0)
        return;
    QDir().mkpath(folder);
    QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (inodes > 0)
        options += ",nr_inodes=" + QByteArray::number(inodes);
    m_mounted
        = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH unmounts lazily, so this succeeds even while files inside are still open.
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
    // A write that is refused or short moves on to half the size. For example, with 5 bytes left
    // after the 64 KiB passes, the 4-byte pass takes 4 bytes and the 1-byte pass takes the last
    // one.
    for (qsizetype size = chunk.size(); size >= 1; size /= 2) {
        while (::write(descriptor, chunk.constData(), size_t(size)) == size) { }
    }
    ::close(descriptor);
    const QByteArray probe = QFile::encodeName(m_folder + QStringLiteral("/.probe"));
    const int test = ::open(probe.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // Creating the probe can itself fail with ENOSPC, and that also counts as full.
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

bool SmallFileSystem::takeEveryInode()
{
    if (!m_mounted)
        return false;
    for (int i = 0;; ++i) {
        const QByteArray name = QFile::encodeName(m_folder + QStringLiteral("/.inode-%1").arg(i));
        const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0)
            return errno == ENOSPC && i > 0;
        ::close(descriptor);
    }
}

bool SmallFileSystem::makeReadOnly()
{
    return m_mounted
        && ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs",
               MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
        == 0;
}
