#include "platform/FontCacheFiles.h"

#include <QCryptographicHash>

#include <fontconfig/fontconfig.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

namespace FontCacheFiles {

namespace {

// Before main, so before any fontconfig call of this process, Qt's included, and before any thread that
// could read the environment meanwhile: fontconfig reads this once, at the first cache it loads.
[[gnu::constructor]] void readCachesIntoMemory()
{
    ::setenv("FONTCONFIG_USE_MMAP", "0", 1);
}

// The entries one cache folder lists at most: far more than any machine's caches.
constexpr int kMaxEntries = 200000;
constexpr int kKeyLength = 32;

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
        DIR* stream = ::opendir(path.c_str());
        if (!stream)
            continue;
        int budget = kMaxEntries;
        while (const dirent* entry = ::readdir(stream)) {
            if (--budget < 0)
                break;
            if (entry->d_type == DT_REG || entry->d_type == DT_DIR || !isHexKey(entry->d_name))
                continue;
            struct stat status { };
            const std::string file = path + '/' + entry->d_name;
            // A link to nothing opens to nothing: fontconfig passes it by.
            if (::stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
                found.insert(QByteArray(entry->d_name, kKeyLength), QByteArray::fromStdString(file));
        }
        ::closedir(stream);
    }
    FcStrListDone(folders);
    return found;
}

QList<QByteArray> filesChangedSince(const QByteArray& folder, const timespec& since)
{
    QList<QByteArray> changed;
    DIR* stream = ::opendir(folder.constData());
    if (!stream)
        return changed;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* entry = ::readdir(stream)) {
        // fontconfig reads no name that starts with a dot.
        if (entry->d_name[0] == '.' || entry->d_type == DT_DIR)
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        struct stat status { };
        if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (atOrAfter(status.st_ctim, since) || (atOrAfter(status.st_mtim, since) && !atOrAfter(status.st_mtim, now)))
            changed.append(path);
    }
    ::closedir(stream);
    return changed;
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

timespec modifiedTime(const QByteArray& cacheFile)
{
    struct stat status { };
    if (cacheFile.isEmpty() || ::stat(cacheFile.constData(), &status) != 0)
        return {};
    return status.st_mtim;
}

} // namespace FontCacheFiles
