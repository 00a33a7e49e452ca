#include "platform/FontConfig.h"

#include "platform/Paths.h"

#include <QDirIterator>
#include <QSet>
#include <QFile>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace FontConfig {

namespace {

std::vector<RebuildHook>& hooks()
{
    static std::vector<RebuildHook> list;
    return list;
}

// The last configuration the hooks were run on.
FcConfig* g_prepared = nullptr;
// Set by close(), under the lock: the configuration kept alive for the rest of the process.
FcConfig* g_closed = nullptr;
// Set by close() whether or not it got the lock.
std::atomic<bool> g_closing { false };
std::atomic<quint64> g_generation { 1 };

// How long close() waits for a fontconfig call in progress: quitting ends within 2 s whatever it does.
constexpr std::chrono::milliseconds kCloseWait { 250 };
// The entries the look at the user's font folders stats at most: a few milliseconds.
constexpr int kLookBudget = 200000;

std::mutex& foundMutex()
{
    static std::mutex lock;
    return lock;
}

QStringList& foundFiles()
{
    static QStringList files;
    return files;
}

// Every entry below the user's font folders that is not a folder nor a regular file, links followed as
// fontconfig follows them: stat, never open, which is what would wait.
QStringList lookForNonRegularFiles()
{
    QStringList found;
    int looked = 0;
    for (const QString& folder : { Paths::userFontsFolder(), Paths::legacyUserFontsFolder() }) {
        QDirIterator entries(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (entries.hasNext() && looked++ < kLookBudget) {
            const QString path = entries.next();
            struct stat status { };
            if (::stat(QFile::encodeName(path).constData(), &status) != 0)
                continue;
            if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode))
                found.append(path);
        }
    }
    found.sort();
    return found;
}

// The folders fontconfig may read in place of one configured folder: all of it, or, when it or a folder
// below it directly holds one of the found files, the subfolders that hold none below them. fontconfig
// reads every file of a folder it scans before any rule of its configuration can reject one (a
// <rejectfont> glob applies to what it has read), and a folder is scanned with all its subfolders.
void appendReadable(const QString& folder, const QSet<QString>& held, QStringList& readable)
{
    const bool holds = std::any_of(held.begin(), held.end(),
        [&folder](const QString& path) { return path == folder || path.startsWith(folder + QLatin1Char('/')); });
    if (!holds) {
        readable.append(folder);
        return;
    }
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        // Qt lists a link to a FIFO among the folders.
        const QString child = folder + QLatin1Char('/') + name;
        if (struct stat status { }; ::stat(QFile::encodeName(child).constData(), &status) == 0 && S_ISDIR(status.st_mode))
            appendReadable(child, held, readable);
    }
}

// Leaves out of the configuration's font folders those that hold the found files: the files beside
// them are not listed, and nothing waits.
void leaveOutHeldFolders(FcConfig* config, const QStringList& found)
{
    if (found.isEmpty())
        return;
    QSet<QString> held;
    for (const QString& file : found)
        held.insert(QFileInfo(file).path());
    QStringList readable;
    for (const QString& folder : takePaths(FcConfigGetFontDirs(config)))
        appendReadable(QDir::cleanPath(folder), held, readable);
    QString xml = QStringLiteral("<fontconfig><reset-dirs/>");
    for (const QString& folder : std::as_const(readable))
        xml += QStringLiteral("<dir>%1</dir>").arg(folder.toHtmlEscaped());
    xml += QStringLiteral("</fontconfig>");
    const QByteArray bytes = xml.toUtf8();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(bytes.constData()), FcFalse);
}

// The configuration as fontconfig's own files give it, without the folders that would hold it.
FcConfig* loadWithoutNonRegularFiles()
{
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return nullptr;
    const QStringList found = lookForNonRegularFiles();
    leaveOutHeldFolders(config, found);
    {
        std::lock_guard guard(foundMutex());
        foundFiles() = found;
    }
    if (!FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// A configuration we prepared has automatic rescans switched off, so that no other library (Qt calls
// FcFontList with the implicit configuration, which may rebuild it after 30 s) replaces it without our
// hooks. The interval doubles as a mark: a configuration with another interval was built elsewhere.
bool isPrepared(FcConfig* config)
{
    return config == g_prepared && FcConfigGetRescanInterval(config) == 0;
}

void prepare(FcConfig* config)
{
    FcConfigSetRescanInterval(config, 0);
    for (const RebuildHook& hook : hooks())
        hook(config);
    g_prepared = config;
    g_generation.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

std::recursive_timed_mutex& mutex()
{
    static std::recursive_timed_mutex lock;
    return lock;
}

FcConfig* upToDate()
{
    std::lock_guard guard(mutex());
    if (isClosed())
        return g_closed ? g_closed : FcConfigGetCurrent();
    // Never the configuration fontconfig would make itself on first use: it reads every file unseen.
    if (!g_prepared)
        reinitialize();
    FcConfig* config = FcConfigGetCurrent();
    // One built elsewhere (not by reinitialize) would lack the rejections and the hooks' files.
    if (!FcConfigUptoDate(config) || !isPrepared(config))
        reinitialize();
    return FcConfigGetCurrent();
}

void reinitialize()
{
    std::lock_guard guard(mutex());
    if (isClosed())
        return;
    // As FcInitReinitialize, but the hooks run before the new configuration is published, so that a
    // reader on another thread never sees it without the files added for this process.
    FcConfig* fresh = loadWithoutNonRegularFiles();
    if (!fresh)
        return;
    prepare(fresh);
    FcConfigSetCurrent(fresh);
    FcConfigDestroy(fresh);
}

quint64 generation()
{
    return g_generation.load(std::memory_order_relaxed);
}

void refreshFolder(const QString& folder)
{
    std::lock_guard guard(mutex());
    if (isClosed())
        return;
    if (QFileInfo(folder).isDir() && !holdsNonRegularFile(folder)) {
        const QByteArray encoded = QFile::encodeName(folder);
        if (FcCache* cache
            = FcDirCacheRead(reinterpret_cast<const FcChar8*>(encoded.constData()), FcTrue, FcConfigGetCurrent()))
            FcDirCacheUnload(cache);
    }
    reinitialize();
}

bool holdsNonRegularFile(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        struct stat status { };
        if (::stat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &status) == 0
            && !S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode))
            return true;
    }
    return false;
}

QStringList nonRegularFiles()
{
    std::lock_guard guard(foundMutex());
    return foundFiles();
}

void close()
{
    std::unique_lock lock(mutex(), std::defer_lock);
    const bool locked = lock.try_lock_for(kCloseWait);
    g_closing.store(true);
    if (!locked || g_closed)
        return;
    g_closed = FcConfigGetCurrent();
    FcConfigReference(g_closed);
}

bool isClosed()
{
    return g_closing.load();
}

std::unique_lock<std::recursive_timed_mutex> lockAfterClose()
{
    std::unique_lock lock(mutex(), std::defer_lock);
    if (isClosed())
        (void)lock.try_lock_for(kCloseWait);
    else
        lock.lock();
    return lock;
}

QStringList takePaths(FcStrList* list)
{
    QStringList paths;
    if (!list)
        return paths;
    while (FcChar8* item = FcStrListNext(list))
        paths.append(QFile::decodeName(reinterpret_cast<const char*>(item)));
    FcStrListDone(list);
    return paths;
}

void addRebuildHook(RebuildHook hook)
{
    std::lock_guard guard(mutex());
    hooks().push_back(std::move(hook));
}

} // namespace FontConfig
