#include "platform/FontCacheWriter.h"

#include "platform/FileDescriptor.h"
#include "platform/FontCacheFiles.h"
#include "platform/WorkPools.h"

#include <fontconfig/fontconfig.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace FontCacheWriter {

namespace {

constexpr char kOption[] = "--glyphora-font-cache-writer";
constexpr std::chrono::milliseconds kPoll { 2 };
// The folders one writer reads at most, links going round included, and what it takes of its input.
constexpr int kMaxFolders = 100000;
constexpr qsizetype kMaxInput = 64 * 1024 * 1024;

// Whether the folder holds what is neither a folder nor a regular file: opening it would wait for ever.
// Stats, never opens; names that start with a dot count too (fontconfig opens a folder's ".uuid").
bool holdsNonRegularFile(const QByteArray& folder)
{
    DIR* stream = ::opendir(folder.constData());
    if (!stream)
        return false;
    bool holds = false;
    std::string path;
    while (const dirent* entry = ::readdir(stream)) {
        if (entry->d_type == DT_DIR || entry->d_type == DT_REG)
            continue;
        path.assign(folder.constData(), size_t(folder.size())).append("/").append(entry->d_name);
        struct stat status { };
        if (::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) {
            holds = true;
            break;
        }
    }
    ::closedir(stream);
    return holds;
}

// fontconfig's own reading of a folder and of its subfolders, as its cache program does it, each cache
// written where the configuration says.
void writeTree(
    FcConfig* config, const QByteArray& folder, Mode mode, const FontCacheFiles::NonRegular& nonRegular, int& budget)
{
    if (--budget < 0 || holdsNonRegularFile(folder))
        return;
    const auto* name = reinterpret_cast<const FcChar8*>(folder.constData());
    FcCache* cache = nullptr;
    if (mode == Mode::current) {
        QByteArray file;
        cache = FontCacheFiles::load(config, folder, nonRegular, &file);
        if (cache && !FontCacheFiles::unsaidFiles(folder, file).isEmpty()) {
            FcDirCacheUnload(cache);
            cache = nullptr;
        }
    }
    // Forced: scanned, and written over whatever was there.
    if (!cache)
        cache = FcDirCacheRead(name, FcTrue, config);
    if (!cache)
        return;
    std::vector<QByteArray> subfolders;
    for (int i = 0; i < FcCacheNumSubdir(cache); ++i)
        subfolders.emplace_back(reinterpret_cast<const char*>(FcCacheSubdir(cache, i)));
    FcDirCacheUnload(cache);
    for (const QByteArray& subfolder : subfolders)
        writeTree(config, subfolder, mode == Mode::tree ? Mode::tree : Mode::current, nonRegular, budget);
}

QByteArray readAll(int fd, qsizetype limit)
{
    QByteArray bytes;
    char buffer[64 * 1024];
    while (bytes.size() < limit) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        bytes.append(buffer, length);
    }
    return bytes;
}

// "<mode><folder>\0" each.
QByteArray encode(const std::vector<Request>& requests)
{
    QByteArray input;
    for (const Request& request : requests) {
        input.append(char(request.mode));
        input.append(request.folder);
        input.append('\0');
    }
    return input;
}

std::vector<Request> decode(const QByteArray& input)
{
    std::vector<Request> requests;
    for (const QByteArray& record : input.split('\0')) {
        if (record.size() < 2 || requests.size() >= size_t(kMaxFolders))
            continue;
        const char mode = record.at(0);
        if (mode != char(Mode::current) && mode != char(Mode::folder) && mode != char(Mode::tree))
            continue;
        requests.push_back({ record.mid(1), Mode(mode) });
    }
    return requests;
}

// This process's arguments, when it was started as the writer: its parent's process id.
pid_t writersParent()
{
    FileDescriptor file(::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return 0;
    const QList<QByteArray> arguments = readAll(file.get(), 4096).split('\0');
    if (arguments.size() < 3 || arguments.at(1) != kOption)
        return 0;
    bool ok = false;
    const qint64 parent = arguments.at(2).toLongLong(&ok);
    return ok ? pid_t(parent) : 0;
}

// The writer's whole life, before main: its parent's requests on standard input, then out, never back into
// the program it was started as.
[[gnu::constructor]] void serveAsWriter()
{
    const pid_t parent = writersParent();
    if (parent == 0)
        return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Gone before the line above: nobody waits for these caches.
    if (::getppid() != parent)
        ::_exit(1);
    const std::vector<Request> requests = decode(readAll(STDIN_FILENO, kMaxInput));
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        ::_exit(1);
    const FontCacheFiles::NonRegular nonRegular = FontCacheFiles::nonRegularCaches(config);
    int budget = kMaxFolders;
    for (const Request& request : requests)
        writeTree(config, request.folder, request.mode, nonRegular, budget);
    ::_exit(0);
}

// The requests, in memory no other process can reach, for the writer's standard input.
int inputFile(const QByteArray& input)
{
    const int fd = ::memfd_create("glyphora-font-caches", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (writeWhole(fd, input.constData(), size_t(input.size())) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

pid_t start(int input)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    // Nothing of this process's files is left open in the writer (a pipe it kept would never end).
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The calling thread may block signals the writer must obey, and this process may catch them.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char name[] = "glyphora-font-caches";
    char option[sizeof kOption];
    std::memcpy(option, kOption, sizeof kOption);
    std::string parent = std::to_string(::getpid());
    char* arguments[] = { name, option, parent.data(), nullptr };
    // The session's environment, with caches read into memory there too.
    std::vector<char*> environment;
    const size_t nameLength
        = std::strchr(FontCacheFiles::kReadCachesIntoMemory, '=') - FontCacheFiles::kReadCachesIntoMemory + 1;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, FontCacheFiles::kReadCachesIntoMemory, nameLength) != 0)
            environment.push_back(*entry);
    }
    std::string reading = FontCacheFiles::kReadCachesIntoMemory;
    environment.push_back(reading.data());
    environment.push_back(nullptr);
    pid_t child = 0;
    // The program's own image, whatever became of the file it was started from.
    const int error = ::posix_spawn(&child, "/proc/self/exe", &actions, &attributes, arguments, environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : 0;
}

} // namespace

Outcome run(const std::vector<Request>& requests, std::chrono::milliseconds limit)
{
    if (requests.empty())
        return Outcome::written;
    FileDescriptor input(inputFile(encode(requests)));
    if (!input.valid())
        return Outcome::failed;
    const pid_t child = start(input.get());
    if (child <= 0)
        return Outcome::failed;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            break;
        if (ended < 0 && errno != EINTR)
            return Outcome::failed;
        const bool stopping = WorkPools::isStopping();
        if (stopping || std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return stopping ? Outcome::stopped : Outcome::timedOut;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::written : Outcome::failed;
}

} // namespace FontCacheWriter
