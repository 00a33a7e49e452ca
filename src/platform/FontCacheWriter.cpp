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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace FontCacheWriter {

namespace {

constexpr char kOption[] = "--glyphora-font-cache-writer";
constexpr std::chrono::milliseconds kPoll { 2 };
// The folders one writer reads at most, links going round included, and what it takes of its input.
constexpr int kMaxFolders = 100000;
constexpr qsizetype kMaxInput = 64 * 1024 * 1024;
// The writer's status when it met a fault: its own, apart from fontconfig's and the loader's.
constexpr int kFaultStatus = 86;
// A writer killed at its limit that spent at least this share of its time on a processor, or waiting for one,
// was working, not waiting on a lock or a disk.
constexpr int kWorkingShare = 2;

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

using FolderIdentity = std::pair<dev_t, ino_t>;

// fontconfig's own reading of a folder and of its subfolders, as its cache program does it, each cache
// written where the configuration says. `path` holds the folders from the request's down to this one: a link
// back to one of them (`ln -s . x`) would be walked round until the budget or the time limit ends it.
void writeTree(FcConfig* config, const QByteArray& folder, Mode mode, const FontCacheFiles::NonRegular& nonRegular,
    int& budget, std::vector<FolderIdentity>& path)
{
    struct stat status { };
    if (--budget < 0 || ::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    const FolderIdentity identity { status.st_dev, status.st_ino };
    if (std::find(path.begin(), path.end(), identity) != path.end() || holdsNonRegularFile(folder))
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
    path.push_back(identity);
    for (const QByteArray& subfolder : subfolders)
        writeTree(config, subfolder, mode == Mode::tree ? Mode::tree : Mode::current, nonRegular, budget, path);
    path.pop_back();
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

// fontconfig maps the fonts it reads: one cut short under it faults at the next touch of the lost pages. The
// writer then only ends, with a status of its own; no core is dumped and no crash reporter hears of it.
void endOnFault(int)
{
    ::_exit(kFaultStatus);
}

void endQuietlyOnFaults()
{
    // A fault of a stack run out needs a stack of its own to be handled on.
    static char alternate[64 * 1024];
    stack_t stack {};
    stack.ss_sp = alternate;
    stack.ss_size = sizeof alternate;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action { };
    action.sa_handler = endOnFault;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int fault : { SIGBUS, SIGSEGV })
        ::sigaction(fault, &action, nullptr);
    // Nor a core for any other end; last, so that a writer seen without one has its handlers too.
    const rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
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
    endQuietlyOnFaults();
    const std::vector<Request> requests = decode(readAll(STDIN_FILENO, kMaxInput));
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        ::_exit(1);
    const FontCacheFiles::NonRegular nonRegular = FontCacheFiles::nonRegularCaches(config);
    int budget = kMaxFolders;
    std::vector<FolderIdentity> path;
    for (const Request& request : requests)
        writeTree(config, request.folder, request.mode, nonRegular, budget, path);
    ::_exit(0);
}

// The time the process spent on a processor or waiting for one, as the kernel's scheduler counts it
// ("<on a processor> <waiting for one> <slices>", in nanoseconds): on a busy machine a working process waits
// for a processor as much as it runs, where one that waits on a lock does neither.
std::optional<std::chrono::nanoseconds> busyTime(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/schedstat";
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return std::nullopt;
    const QList<QByteArray> fields = readAll(file.get(), 256).trimmed().split(' ');
    bool running = false;
    bool waiting = false;
    const qint64 onProcessor = fields.value(0).toLongLong(&running);
    const qint64 waitingForOne = fields.value(1).toLongLong(&waiting);
    if (!running || !waiting)
        return std::nullopt;
    return std::chrono::nanoseconds(onProcessor + waitingForOne);
}

// What the scheduler had counted of the writer at a moment.
struct Sample {
    std::chrono::steady_clock::time_point at;
    std::optional<std::chrono::nanoseconds> busy;
};

// Whether the writer killed at its limit was working, over the second half of its time: the first holds its
// start, which a busy machine makes long whatever it does next. Without the scheduler's counts, the processor
// time it used over its whole time.
bool workedOut(const std::optional<Sample>& halfway, const Sample& end, const rusage& usage,
    std::chrono::steady_clock::duration elapsed)
{
    if (halfway && halfway->busy && end.busy && end.at > halfway->at)
        return (*end.busy - *halfway->busy) * kWorkingShare >= end.at - halfway->at;
    const auto used = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return used * kWorkingShare >= elapsed;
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
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + limit;
    std::optional<Sample> halfway;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            break;
        if (ended < 0 && errno != EINTR)
            return Outcome::failed;
        const bool stopping = WorkPools::isStopping();
        const auto now = std::chrono::steady_clock::now();
        if (!halfway && now >= started + limit / 2)
            halfway = Sample { now, busyTime(child) };
        if (stopping || now >= deadline) {
            const Sample end { now, busyTime(child) };
            ::kill(child, SIGKILL);
            rusage usage {};
            while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) { }
            if (stopping)
                return Outcome::stopped;
            return workedOut(halfway, end, usage, now - started) ? Outcome::exhausted : Outcome::timedOut;
        }
        std::this_thread::sleep_for(kPoll);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kFaultStatus)
        return Outcome::faulted;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::written : Outcome::failed;
}

} // namespace FontCacheWriter
