#include "platform/FontCacheFiles.h"

#include "platform/FileDescriptor.h"
#include "platform/FontCacheLedger.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>

#include <fontconfig/fontconfig.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace FontCacheFiles {

namespace {

constexpr char kReadingVariable[] = "FONTCONFIG_USE_MMAP";

// What the session set, before this process set its own value.
std::optional<std::string>& sessionValue()
{
    static std::optional<std::string> value;
    return value;
}

// Before main, so before any fontconfig call of this process, Qt's included, and before any thread that
// could read the environment meanwhile: fontconfig reads this once, at the first cache it loads.
[[gnu::constructor]] void readCachesIntoMemory()
{
    if (const char* value = ::getenv(kReadingVariable))
        sessionValue() = value;
    ::setenv(kReadingVariable, "0", 1);
}

// The entries one cache folder lists at most: far more than any machine's caches.
constexpr int kMaxEntries = 200000;
constexpr int kKeyLength = 32;
// A folder listed this long after its last change shows any later change in its modification time, whatever
// the coarseness of the clock the file system stamps with.
constexpr long long kSettledNs = 50'000'000;

bool isHexKey(const char* name)
{
    for (int i = 0; i < kKeyLength; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return name[kKeyLength] == '-';
}

bool atOrAfter(const timespec& time, const timespec& since)
{
    return time.tv_sec > since.tv_sec || (time.tv_sec == since.tv_sec && time.tv_nsec >= since.tv_nsec);
}

long long nanoseconds(const timespec& time)
{
    return (long long)time.tv_sec * 1'000'000'000 + time.tv_nsec;
}

timespec now()
{
    timespec time {};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return time;
}

// One cache folder as it was listed, and what it held that is not a regular file.
struct Listed {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified {};
    timespec listedAt {};
    NonRegular found;
};

struct Listings {
    std::mutex mutex;
    QHash<QByteArray, Listed> byFolder;
    // What follows the folder key in the names of the cache files seen ("-le64.cache-8"): fontconfig's
    // architecture and cache version, the same for every cache this fontconfig writes.
    QList<QByteArray> suffixes;
};

// Never destroyed: a build may still ask while the process ends.
Listings& listings()
{
    static auto* value = new Listings;
    return *value;
}

constexpr int kMaxSuffixes = 8;
constexpr int kMaxSuffixLength = 64;

NonRegular list(const std::string& path, QList<QByteArray>& suffixes)
{
    NonRegular found;
    DIR* stream = ::opendir(path.c_str());
    if (!stream)
        return found;
    int budget = kMaxEntries;
    while (const dirent* entry = ::readdir(stream)) {
        if (--budget < 0)
            break;
        if (entry->d_type == DT_DIR || !isHexKey(entry->d_name))
            continue;
        const QByteArray suffix(entry->d_name + kKeyLength);
        if (suffixes.size() < kMaxSuffixes && suffix.size() <= kMaxSuffixLength && !suffixes.contains(suffix))
            suffixes.append(suffix);
        if (entry->d_type == DT_REG)
            continue;
        struct stat status { };
        const std::string file = path + '/' + entry->d_name;
        // A link to nothing opens to nothing: fontconfig passes it by.
        if (::stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            found.insert(QByteArray(entry->d_name, kKeyLength), QByteArray::fromStdString(file));
    }
    ::closedir(stream);
    return found;
}

// The folder's entries that are not regular files, from its last listing while the folder has not changed
// since.
NonRegular nonRegularIn(const std::string& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    const QByteArray key = QByteArray::fromStdString(path);
    Listings& known = listings();
    {
        std::lock_guard guard(known.mutex);
        const auto found = known.byFolder.constFind(key);
        if (found != known.byFolder.cend() && found->device == status.st_dev && found->inode == status.st_ino
            && nanoseconds(found->modified) == nanoseconds(status.st_mtim)
            && nanoseconds(found->listedAt) - nanoseconds(found->modified) > kSettledNs)
            return found->found;
    }
    QList<QByteArray> suffixes;
    Listed listed { status.st_dev, status.st_ino, status.st_mtim, now(), list(path, suffixes) };
    const NonRegular found = listed.found;
    std::lock_guard guard(known.mutex);
    known.byFolder.insert(key, std::move(listed));
    for (const QByteArray& suffix : std::as_const(suffixes)) {
        if (known.suffixes.size() < kMaxSuffixes && !known.suffixes.contains(suffix))
            known.suffixes.append(suffix);
    }
    return found;
}

// What a folder's files are as far as their bytes go, for the ledger: names, sizes, modification times,
// inodes and first bytes, in name order; and their status-change times, for its vouches by stats alone.
struct FileStamp {
    QByteArray name;
    off_t size;
    timespec modified;
    ino_t inode;
    timespec statusChanged;
};

std::atomic<quint64> firstBytesReads { 0 };

// The bytes of a file's start that a rewrite changes (a copy that keeps the times, an editor saving the same
// size): an sfnt's table directory, which holds every table's checksum and length, and the whole block for
// any other format (a collection, Type 1, a bitmap font). Only the directory is digested where there is one:
// a folder's digest is taken again for every file after a chmod -R, and the first block whole would cost
// ten times as much. Read through our own reads, never mapped: one cut short meanwhile reads short.
constexpr qint64 kFirstBlock = 4096;

// False when the file changed at or after `unchangedSince`, when given, by the end of the read: its bytes
// may be newer than the stamp taken before.
bool addFirstBytes(QCryptographicHash& digest, const QByteArray& path, const timespec* unchangedSince)
{
    char block[kFirstBlock];
    qint64 length = -1;
    firstBytesReads.fetch_add(1, std::memory_order_relaxed);
    if (RegularFile file = RegularFile::open(QFile::decodeName(path)); file.isOpen()) {
        length = 0;
        while (length < kFirstBlock) {
            const qint64 read = file.read(block + length, kFirstBlock - length);
            if (read <= 0) {
                length = read < 0 ? -1 : length;
                break;
            }
            length += read;
        }
        struct stat status { };
        if (unchangedSince && (::fstat(file.descriptor(), &status) != 0 || atOrAfter(status.st_ctim, *unchangedSince)))
            return false;
    }
    qint64 digested = std::max<qint64>(length, 0);
    if (length >= 12) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(block);
        const quint32 tag = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
        if (tag == 0x00010000 || tag == 0x4F54544F /* OTTO */ || tag == 0x74727565 /* true */
            || tag == 0x74797031 /* typ1 */)
            digested = std::min<qint64>(length, 12 + 16 * qint64(quint32(bytes[4]) << 8 | bytes[5]));
    }
    digest.addData(QByteArrayView(reinterpret_cast<const char*>(&length), sizeof length));
    digest.addData(QByteArrayView(block, digested));
    return true;
}

void sortByName(std::vector<FileStamp>& files)
{
    std::sort(files.begin(), files.end(), [](const FileStamp& a, const FileStamp& b) { return a.name < b.name; });
}

// Empty when a file changed at or after `unchangedSince` (when given) while it was read.
QByteArray digestOf(const QByteArray& folder, std::vector<FileStamp>& files, const timespec* unchangedSince = nullptr)
{
    sortByName(files);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const FileStamp& file : files) {
        digest.addData(file.name);
        const long long values[] = { (long long)file.size, (long long)file.modified.tv_sec,
            (long long)file.modified.tv_nsec, (long long)file.inode };
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(values), sizeof values));
        digest.addData(QByteArrayView("\0", 1));
        if (!addFirstBytes(digest, folder + '/' + file.name, unchangedSince))
            return {};
    }
    return digest.result().toHex();
}

// The files' stamps with their status-change times, from stats alone. No byte of a file changes without its
// status-change time moving to the moment of the change (utimensat moves it too, whatever times it puts
// back), so a folder whose files show the very stamps they showed when their first bytes were found as
// recorded still holds those bytes, provided no status-change time then lay within a clock tick of the
// reading: the file system stamps with a coarse clock, and a rewrite in that same tick keeps the time.
QByteArray stampsOf(std::vector<FileStamp>& files)
{
    sortByName(files);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const FileStamp& file : files) {
        digest.addData(file.name);
        const long long values[]
            = { (long long)file.size, (long long)file.modified.tv_sec, (long long)file.modified.tv_nsec,
                  (long long)file.inode, (long long)file.statusChanged.tv_sec, (long long)file.statusChanged.tv_nsec };
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(values), sizeof values));
        digest.addData(QByteArrayView("\0", 1));
    }
    return digest.result().toHex();
}

bool settledBefore(const std::vector<FileStamp>& files, const timespec& moment)
{
    return std::all_of(files.begin(), files.end(),
        [&](const FileStamp& file) { return nanoseconds(moment) - nanoseconds(file.statusChanged) > kSettledNs; });
}

// The ledger's key for a folder's stamps: the folder's own key is that of its first bytes, which older
// builds read.
QByteArray stampsKey(const QByteArray& folder)
{
    return folderKey(QByteArray(folder).append('\0').append("ctime"));
}

// Reading any cache makes fontconfig take its choice: a file of no folder, long enough to be read, which
// fontconfig then refuses as no cache.
bool makeFontconfigReadItsChoice()
{
    FileDescriptor file(::memfd_create("glyphora-no-cache", MFD_CLOEXEC));
    if (!file.valid() || ::ftruncate(file.get(), 4096) != 0)
        return false;
    const std::string path = "/proc/self/fd/" + std::to_string(file.get());
    if (FcCache* cache = FcDirCacheLoadFile(reinterpret_cast<const FcChar8*>(path.c_str()), nullptr))
        FcDirCacheUnload(cache);
    return true;
}

} // namespace

QByteArray folderKey(const QByteArray& folder)
{
    return QCryptographicHash::hash(folder, QCryptographicHash::Md5).toHex();
}

NonRegular nonRegularCaches(FcConfig* config)
{
    NonRegular found;
    FcStrList* folders = FcConfigGetCacheDirs(config);
    if (!folders)
        return found;
    const FcChar8* sysroot = FcConfigGetSysRoot(config);
    while (FcChar8* folder = FcStrListNext(folders)) {
        std::string path = sysroot ? reinterpret_cast<const char*>(sysroot) : "";
        path += reinterpret_cast<const char*>(folder);
        found.insert(nonRegularIn(path));
    }
    FcStrListDone(folders);
    return found;
}

QByteArray cacheState(FcConfig* config, const QByteArray& folder)
{
    QList<QByteArray> suffixes;
    {
        Listings& known = listings();
        std::lock_guard guard(known.mutex);
        suffixes = known.suffixes;
    }
    QByteArray state;
    FcStrList* folders = suffixes.isEmpty() ? nullptr : FcConfigGetCacheDirs(config);
    if (!folders)
        return state;
    const FcChar8* sysroot = FcConfigGetSysRoot(config);
    const QByteArray key = folderKey(folder);
    while (FcChar8* cacheFolder = FcStrListNext(folders)) {
        QByteArray prefix = sysroot ? QByteArray(reinterpret_cast<const char*>(sysroot)) : QByteArray();
        prefix += reinterpret_cast<const char*>(cacheFolder);
        prefix += '/' + key;
        for (const QByteArray& suffix : std::as_const(suffixes)) {
            struct stat status { };
            const QByteArray path = prefix + suffix;
            if (::lstat(path.constData(), &status) != 0)
                continue;
            state += path + ' ' + QByteArray::number(status.st_mode) + ' '
                + QByteArray::number(qulonglong(status.st_ino)) + ' ' + QByteArray::number(qlonglong(status.st_size))
                + ' ' + QByteArray::number(qlonglong(status.st_mtim.tv_sec)) + ' '
                + QByteArray::number(status.st_mtim.tv_nsec) + '\n';
        }
    }
    FcStrListDone(folders);
    return state;
}

QList<QByteArray> unsaidFiles(const QByteArray& folder, const QByteArray& cacheFile)
{
    struct stat cacheStatus { };
    const bool cacheKnown = !cacheFile.isEmpty() && ::stat(cacheFile.constData(), &cacheStatus) == 0;
    const timespec since = cacheKnown ? cacheStatus.st_mtim : timespec {};
    QList<QByteArray> rewritten, restated;
    std::vector<FileStamp> files;
    DIR* stream = ::opendir(folder.constData());
    if (!stream)
        return {};
    const timespec present = now();
    while (const dirent* entry = ::readdir(stream)) {
        // fontconfig reads no name that starts with a dot.
        if (entry->d_name[0] == '.' || entry->d_type == DT_DIR)
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        struct stat status { };
        if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        files.push_back({ QByteArray(entry->d_name), status.st_size, status.st_mtim, status.st_ino, status.st_ctim });
        const auto changed = [&](const timespec& time) { return atOrAfter(time, since) && !atOrAfter(time, present); };
        if (changed(status.st_mtim))
            rewritten.append(path);
        else if (changed(status.st_ctim))
            restated.append(path);
    }
    ::closedir(stream);
    if (!cacheKnown)
        return rewritten + restated;
    const FontCacheLedger::Cache cache { cacheStatus.st_ino, cacheStatus.st_size, cacheStatus.st_mtim };
    const QByteArray key = folderKey(folder);
    if (rewritten.isEmpty() && restated.isEmpty()) {
        if (!FontCacheLedger::holds(key, cache)) {
            if (const QByteArray digest = digestOf(folder, files, &since); !digest.isEmpty())
                FontCacheLedger::record(key, cache, digest);
        }
        return {};
    }
    if (!rewritten.isEmpty())
        return rewritten + restated;
    // Only status-change times moved (chmod -R): once the first bytes were found as recorded, the stamps
    // that showed then vouch without reading again, at every later build and start until a file changes.
    const QByteArray ownStampsKey = stampsKey(folder);
    const QByteArray stamps = stampsOf(files);
    if (FontCacheLedger::vouches(ownStampsKey, cache, [&] { return stamps; }) && FontCacheLedger::holds(key, cache))
        return {};
    if (!FontCacheLedger::vouches(key, cache, [&] { return digestOf(folder, files); }))
        return restated;
    // The stamps were taken before the first bytes were read: a change after them moved a time.
    if (settledBefore(files, present))
        FontCacheLedger::record(ownStampsKey, cache, stamps);
    return {};
}

quint64 firstBytesRead()
{
    return firstBytesReads.load(std::memory_order_relaxed);
}

FcCache* load(FcConfig* config, const QByteArray& folder, const NonRegular& nonRegular, QByteArray* file)
{
    if (cacheIsNonRegular(nonRegular, folder))
        return nullptr;
    struct stat status { };
    if (::stat((folder + "/.uuid").constData(), &status) == 0 && !S_ISREG(status.st_mode))
        return nullptr;
    FcChar8* path = nullptr;
    FcCache* cache
        = FcDirCacheLoad(reinterpret_cast<const FcChar8*>(folder.constData()), config, file ? &path : nullptr);
    if (path) {
        *file = reinterpret_cast<const char*>(path);
        FcStrFree(path);
    }
    return cache;
}

void keepReadingCachesIntoMemory()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!makeFontconfigReadItsChoice())
            return;
        if (const std::optional<std::string>& value = sessionValue())
            ::setenv(kReadingVariable, value->c_str(), 1);
        else
            ::unsetenv(kReadingVariable);
    });
}

} // namespace FontCacheFiles
