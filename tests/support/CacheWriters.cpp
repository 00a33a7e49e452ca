/*
 * Lets tests catch fontconfig's cache writer at work: where the sandbox keeps a folder's cache
 * file, a user font whose cache is written, the writer child found through /proc, and a lock that
 * keeps the writer waiting.
 */
#include "CacheWriters.h"

#include "platform/FontCacheFiles.h"
#include "platform/FontConfig.h"
#include "platform/Paths.h"

#include "Sandbox.h"

#include <QDir>
#include <QFile>

#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace CacheWriters {

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString cacheFileOf(const Sandbox& sandbox, const QString& folder)
{
    const QByteArray key = FontCacheFiles::folderKey(QFile::encodeName(QDir::cleanPath(folder)));
    return sandbox.path(
        QStringLiteral("fontconfig-cache/%1-%2").arg(QString::fromLatin1(key), QStringLiteral("le64" FC_CACHE_SUFFIX)));
}

QString settledUserFace(const QString& fixture)
{
    const QString fonts = Paths::userFontsFolder() + QStringLiteral("/Famille");
    const QString face = fonts + QStringLiteral("/face.ttf");
    // QFile::copy does not overwrite, so a face already in place from an earlier call makes this
    // return empty.
    if (!QDir().mkpath(fonts) || !QFile::copy(Sandbox::fixture(fixture), face))
        return {};
    FontConfig::reinitialize();
    Sandbox::settleFontConfiguration();
    return face;
}

std::optional<qint64> writerOf(qint64 parent)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = contentsOf(QStringLiteral("/proc/%1/stat").arg(pid));
        // A stat line reads "pid (name) state ppid ...", and the name may hold spaces or
        // parentheses. Splitting after the last ')' leaves the state at index 0 and the parent pid
        // at index 1.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent
            && contentsOf(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains("--glyphora-font-cache-writer"))
            return pid;
    }
    return std::nullopt;
}

bool isAlive(qint64 pid)
{
    // A writer its parent has not reaped yet has ended all the same.
    const QByteArray stat = contentsOf(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(')');
    // The state letter sits two characters after the last ')'. An entry that is gone reads as
    // empty, so end is -1 and the pid counts as not alive.
    return end > 0 && stat.size() > end + 2 && stat.at(end + 2) != 'Z';
}

HeldCache::HeldCache(const QString& cacheFile)
    : m_fd(::open(QFile::encodeName(cacheFile).constData(), O_RDWR | O_CLOEXEC))
{
    struct flock whole { };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // With l_start and l_len left at zero, the lock covers the whole file. F_OFD_SETLK does not
    // wait, so a lock held elsewhere leaves held() false. The lock belongs to this open
    // description, so it goes only when m_fd closes, not when the process closes some other
    // descriptor of the file.
    m_held = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &whole) == 0;
}

HeldCache::~HeldCache()
{
    release();
}

void HeldCache::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_held = false;
}

} // namespace CacheWriters
