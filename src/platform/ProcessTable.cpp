/*
 * Lists the processes of this machine by reading /proc, or looks up one process's executable or
 * owner there. `scan` walks the /proc entries whose names are all digits and reads each `exe` link
 * through `readExecutable`. It takes the owner from the user id of that process's /proc folder. A
 * process whose link cannot be read, or whose folder is gone by the time of the stat, is left out.
 * `executable` and `owner` look up a single pid the same way.
 */
#include "platform/ProcessTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// The link of a replaced or removed executable reads "<path> (deleted)"; the process still is that
// application, so the suffix goes.
std::optional<QString> readExecutable(const char* linkPath)
{
    std::array<char, 4096> buffer {};
    const ssize_t length = readlink(linkPath, buffer.data(), buffer.size());
    // `readlink` writes no terminating zero and fills the whole buffer when the target may be
    // longer, so a length of 4096 counts as cut off and is refused, like a failed or empty read.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return std::nullopt;
    QString path = QString::fromLocal8Bit(buffer.data(), length);
    static const QString kDeleted = QStringLiteral(" (deleted)");
    if (path.endsWith(kDeleted))
        path.chop(kDeleted.size());
    return path;
}

bool isPid(const char* name)
{
    // An empty name is not a pid; "." and ".." fail the digit test below.
    if (*name == '\0')
        return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

} // namespace

namespace ProcessTable {

QList<Process> scan()
{
    QList<Process> processes;
    DIR* proc = opendir("/proc");
    if (!proc)
        return processes;
    std::array<char, 64> linkPath {};
    while (const dirent* entry = readdir(proc)) {
        // Capping the name at 20 characters keeps "/proc/<name>/exe" well inside the 64-byte
        // buffer.
        if (!isPid(entry->d_name) || std::strlen(entry->d_name) > 20)
            continue;
        std::snprintf(linkPath.data(), linkPath.size(), "/proc/%s/exe", entry->d_name);
        auto path = readExecutable(linkPath.data());
        // The folder of a process belongs to the user it runs as.
        struct stat folder { };
        // `fstatat` works relative to the open /proc directory, so no second path is built; a
        // process that ended after its link was read is skipped.
        if (path && fstatat(dirfd(proc), entry->d_name, &folder, 0) == 0)
            processes.append({ QByteArray(entry->d_name).toLongLong(), *path, folder.st_uid });
    }
    closedir(proc);
    return processes;
}

std::optional<QString> executable(qint64 pid)
{
    // Zero or a negative pid names no process folder, so /proc is not touched.
    if (pid <= 0)
        return std::nullopt;
    std::array<char, 64> linkPath {};
    std::snprintf(linkPath.data(), linkPath.size(), "/proc/%lld/exe", static_cast<long long>(pid));
    return readExecutable(linkPath.data());
}

std::optional<uint> owner(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    std::array<char, 64> folderPath {};
    std::snprintf(folderPath.data(), folderPath.size(), "/proc/%lld", static_cast<long long>(pid));
    struct stat folder { };
    if (stat(folderPath.data(), &folder) != 0)
        return std::nullopt;
    return folder.st_uid;
}

} // namespace ProcessTable
