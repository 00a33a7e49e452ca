#include "MappedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_recording { false };

std::mutex& recordMutex()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& recorded()
{
    static std::vector<std::string> paths;
    return paths;
}

std::string& cutPath()
{
    static std::string path;
    return path;
}

void note(int fd)
{
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return;
    target[length] = '\0';
    std::lock_guard guard(recordMutex());
    recorded().emplace_back(target);
    if (!cutPath().empty() && cutPath() == target)
        (void)::truncate(target, 0);
}

void* mapped(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    if (fd >= 0 && g_recording.load())
        note(fd);
    return reinterpret_cast<void*>(::syscall(SYS_mmap, address, length, protection, flags, fd, offset));
}

} // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    return mapped(address, length, protection, flags, fd, offset);
}

extern "C" void* mmap64(void* address, size_t length, int protection, int flags, int fd, off64_t offset) noexcept
{
    return mapped(address, length, protection, flags, fd, offset);
}

MappedFiles::MappedFiles(const QString& cutWhenMapped)
{
    std::lock_guard guard(recordMutex());
    recorded().clear();
    cutPath() = cutWhenMapped.isEmpty() ? std::string()
                                        : QFile::encodeName(QFileInfo(cutWhenMapped).canonicalFilePath()).toStdString();
    g_recording = true;
}

MappedFiles::~MappedFiles()
{
    g_recording = false;
    std::lock_guard guard(recordMutex());
    recorded().clear();
    cutPath().clear();
}

QStringList MappedFiles::inside(const QStringList& folders) const
{
    std::lock_guard guard(recordMutex());
    QStringList files;
    for (const std::string& path : recorded()) {
        const QString file = QFile::decodeName(path.c_str());
        for (const QString& folder : folders) {
            const QString canonical = QFileInfo(folder).canonicalFilePath();
            if (!canonical.isEmpty() && file.startsWith(canonical + QLatin1Char('/')))
                files.append(file);
        }
    }
    files.removeDuplicates();
    return files;
}
