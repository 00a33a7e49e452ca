#include "MappedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace MappedFiles {
namespace {

// Fixed storage: the mmap below may run inside malloc, before anything else is set up, and on any thread.
// A longer path is cut, which keeps the folders it lies in.
constexpr int kMaxPaths = 2048;
constexpr int kMaxPathBytes = 512;
char g_paths[kMaxPaths][kMaxPathBytes];
int g_pathCount = 0;
bool g_overflowed = false;
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;
// The file a Recording cuts short when it is mapped; empty for none. Guarded by g_lock.
char g_cutPath[kMaxPathBytes] = {};

class SpinLock {
public:
    SpinLock()
    {
        while (g_lock.test_and_set(std::memory_order_acquire)) { }
    }
    ~SpinLock() { g_lock.clear(std::memory_order_release); }
};

void note(int descriptor)
{
    char link[64];
    char path[kMaxPathBytes];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return;
    path[length] = '\0';
    SpinLock lock;
    if (g_cutPath[0] != '\0' && std::strcmp(g_cutPath, path) == 0)
        (void)::truncate(path, 0);
    for (int i = 0; i < g_pathCount; ++i) {
        if (std::strcmp(g_paths[i], path) == 0)
            return;
    }
    if (g_pathCount == kMaxPaths) {
        g_overflowed = true;
        return;
    }
    std::memcpy(g_paths[g_pathCount++], path, size_t(length) + 1);
}

void* mapAndNote(void* address, size_t length, int protection, int flags, int descriptor, off_t offset)
{
    if (descriptor >= 0 && !(flags & MAP_ANONYMOUS))
        note(descriptor);
    return reinterpret_cast<void*>(::syscall(SYS_mmap, address, length, protection, flags, descriptor, offset));
}

// A Recording's cut reaches the processes this one starts from its own image (fontconfig's cache writer):
// they read it before anything of theirs runs.
constexpr char kCutVariable[] = "GLYPHORA_TEST_CUT_WHEN_MAPPED";

[[gnu::constructor]] void takeInheritedCut()
{
    const char* inherited = std::getenv(kCutVariable);
    if (!inherited)
        return;
    const size_t length = std::min(std::strlen(inherited), size_t(kMaxPathBytes - 1));
    std::memcpy(g_cutPath, inherited, length);
    g_cutPath[length] = '\0';
}

QString withoutDeletedMark(QString path)
{
    static const QString kDeleted = QStringLiteral(" (deleted)");
    if (path.endsWith(kDeleted))
        path.chop(kDeleted.size());
    return path;
}

} // namespace
} // namespace MappedFiles

extern "C" {
void* mmap(void* address, size_t length, int protection, int flags, int descriptor, off_t offset)
{
    return MappedFiles::mapAndNote(address, length, protection, flags, descriptor, offset);
}
void* mmap64(void* address, size_t length, int protection, int flags, int descriptor, off64_t offset)
{
    return MappedFiles::mapAndNote(address, length, protection, flags, descriptor, off_t(offset));
}
}

namespace MappedFiles {

QStringList listedNow()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QSet<QString> seen;
    QStringList paths;
    // "address perms offset dev inode    pathname": the path starts at the first "/" after the inode.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = withoutDeletedMark(QFile::decodeName(line.mid(slash)));
        if (!seen.contains(path)) {
            seen.insert(path);
            paths.append(path);
        }
    }
    return paths;
}

QStringList everMapped()
{
    QList<QByteArray> noted;
    {
        SpinLock lock;
        // A list that could not hold every path cannot vouch that none was mapped.
        if (g_overflowed)
            qFatal("MappedFiles: more than %d files were mapped", kMaxPaths);
        for (int i = 0; i < g_pathCount; ++i)
            noted.append(QByteArray(g_paths[i]));
    }
    QStringList paths;
    for (const QByteArray& path : noted)
        paths.append(withoutDeletedMark(QFile::decodeName(path)));
    return paths;
}

void forget()
{
    SpinLock lock;
    g_pathCount = 0;
    g_overflowed = false;
}

QStringList under(const QStringList& paths, const QStringList& folders)
{
    QStringList roots;
    for (const QString& folder : folders) {
        const QString real = QFileInfo(folder).canonicalFilePath();
        roots.append((real.isEmpty() ? QDir::cleanPath(folder) : real) + QLatin1Char('/'));
    }
    QStringList inside;
    for (const QString& path : paths) {
        for (const QString& root : roots) {
            if (path.startsWith(root)) {
                inside.append(path);
                break;
            }
        }
    }
    return inside;
}

Recording::Recording(const QString& cutWhenMapped)
{
    const QByteArray cut
        = cutWhenMapped.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(cutWhenMapped).canonicalFilePath());
    forget();
    if (cut.isEmpty())
        qunsetenv(kCutVariable);
    else
        qputenv(kCutVariable, cut);
    SpinLock lock;
    const size_t length = std::min(size_t(cut.size()), size_t(kMaxPathBytes - 1));
    std::memcpy(g_cutPath, cut.constData(), length);
    g_cutPath[length] = '\0';
}

Recording::~Recording()
{
    qunsetenv(kCutVariable);
    SpinLock lock;
    g_cutPath[0] = '\0';
}

QStringList Recording::inside(const QStringList& folders) const
{
    return under(everMapped(), folders);
}

} // namespace MappedFiles
