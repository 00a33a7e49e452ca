#include "platform/FontConfig.h"

#include "platform/FontCacheFiles.h"
#include "platform/FontCacheQueue.h"
#include "platform/FontCacheWriter.h"
#include "platform/PathState.h"
#include "platform/Paths.h"
#include "platform/UserFolderFonts.h"
#include "platform/WorkPools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace FontConfig {

namespace {

std::vector<RebuildHook>& hooks()
{
    static std::vector<RebuildHook> list;
    return list;
}

// The program's own configuration: every folder fontconfig's files name, plus the files added for this
// process (the rebuild hooks). Only our code reads it, always naming it: it is never fontconfig's
// current configuration. Guarded by mutex().
FcConfig* g_own = nullptr;
// fontconfig's current configuration, the one the platform's font database (Qt's) reads without naming
// it, for the window's own texts and their fallbacks. FreeType maps the files Qt opens, and a mapped
// file rewritten in place by a smaller one (a copy over it, a font editor's export, a sync tool) kills
// the process at the next glyph looked up past its new end. So it holds the system's font folders only
// (those no user writes to), never a folder inside the user's own (their fonts folders, our links, the
// library, Google Fonts installs), nor a link from a system folder into one; the files added for this
// process stay out of it too. Built again only when the folders it would hold change. Guarded by mutex().
FcConfig* g_interface = nullptr;
// What g_interface was built from: the configuration files and the folders it holds.
QStringList g_interfaceKey;
// Set by close(), under the lock: the configuration kept alive for the rest of the process.
FcConfig* g_closed = nullptr;
// Set by close() whether or not it got the lock.
std::atomic<bool> g_closing { false };
std::atomic<quint64> g_generation { 1 };

// How long close() waits for a fontconfig call in progress: quitting ends within 2 s whatever it does.
constexpr std::chrono::milliseconds kCloseWait { 250 };
// The entries the look at fontconfig's folders reads at most: a few milliseconds.
constexpr int kLookBudget = 200000;

std::mutex& foundMutex()
{
    static std::mutex lock;
    return lock;
}

// What the look before the last build found, read without the fontconfig lock.
struct Found {
    QStringList files;
    QStringList folders;
};

Found& found()
{
    static Found value;
    return value;
}

// The folders fontconfig's files named at the last build; guarded by foundMutex().
QStringList& named()
{
    static QStringList folders;
    return folders;
}

// What the program's configuration holds that fontconfig does not look at itself, as it was when it was
// built: the folders left out and the files that made them so, the folders whose faces were taken from
// their caches, the files our own reads could not read. Guarded by mutex(). A change in any of them is
// a reason to build again.
std::vector<PathState>& unseenStates()
{
    static std::vector<PathState> states;
    return states;
}

// The folders whose faces the program's configuration took from their caches; guarded by mutex().
QStringList& cachedFolders()
{
    static QStringList folders;
    return folders;
}

// The folders the last build took from their caches, without the fontconfig lock (the folder watcher tells
// from the main thread which of them had a file change).
struct CachedFolders {
    std::mutex mutex;
    QSet<QString> folders;
};

CachedFolders& cachedFolderSet()
{
    static CachedFolders value;
    return value;
}

// How many cache writers had ended when the program's configuration was last built: one that ended since
// may have written caches it takes. Guarded by mutex().
quint64 g_builtAfterRuns = 0;
// How many times the folder watcher told of files changed in folders taken from their caches, and how many
// times it had when the program's configuration was last built: their caches may not speak for the files any
// more, and their writes may wait for the folders to settle, so the files are read again at once.
std::atomic<quint64> g_filesChanged { 0 };
quint64 g_builtAfterChanges = 0;
// The same for the interface's configuration, when it left folders out until their caches are written.
quint64 g_interfaceAfterRuns = 0;
bool g_interfaceAwaitsCaches = false;

// Enough for a writer killed at its time limit, and one more that follows it.
constexpr std::chrono::seconds kCompleteWait { 3 * FontCacheWriter::kWaitSeconds };

struct Look {
    QStringList files; // not folders nor regular files, as fontconfig would open them (links followed)
    QSet<QString> held; // the folders that directly hold one of them, or whose cache file is not a regular file
    // Those of held left out only until the cache writer has written their cache anew: not named.
    QSet<QString> awaitingCaches;
    QStringList folders; // every folder walked, as fontconfig names it
    // For the interface's configuration: the links (to files and to folders) that lead into the user's
    // folders, as fontconfig would name them; their targets are left out.
    QStringList userLinks;
};

// The user's own folders, resolved: nothing inside them is the system's. Empty entries are left out.
QStringList userAreas()
{
    QStringList areas;
    for (const QString& folder : { Paths::home(), Paths::dataHome(), Paths::configHome(), Paths::cacheHome(),
             Paths::userFontsFolder(), Paths::legacyUserFontsFolder(), Paths::activationLinkFolder(),
             Paths::dataFolder(), Paths::userLibrary(), Paths::googleFontsFolder() }) {
        if (folder.isEmpty())
            continue;
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        areas.append(QDir::cleanPath(folder));
        if (!canonical.isEmpty())
            areas.append(canonical);
    }
    areas.removeDuplicates();
    // "/" as a home folder would leave nothing: the system's folders are never the user's then.
    areas.removeAll(QStringLiteral("/"));
    return areas;
}

bool isInside(const QString& path, const QStringList& areas)
{
    return std::any_of(areas.begin(), areas.end(),
        [&path](const QString& area) { return path == area || path.startsWith(Paths::folderPrefix(area)); });
}

// Whether the path, or what it leads to, lies in one of the areas.
bool leadsInto(const QString& path, const QStringList& areas)
{
    if (isInside(QDir::cleanPath(path), areas))
        return true;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && isInside(canonical, areas);
}

// Walks one folder as fontconfig would read it: every entry, links followed (to files and to folders),
// subfolders below. Reads the folder's listing and stats only what the listing does not tell: opening
// is what would wait. ancestors holds the folders of the current path, so that a link to one of them
// is not followed round for ever.
// userAreas, when not empty: a link into one of them is noted in result.userLinks and not followed.
void look(const QString& folder, QSet<std::pair<dev_t, ino_t>>& ancestors, Look& result, int& budget,
    const QStringList& userAreas)
{
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat self { };
    if (::stat(encoded.constData(), &self) != 0 || !S_ISDIR(self.st_mode))
        return;
    const std::pair<dev_t, ino_t> key { self.st_dev, self.st_ino };
    if (ancestors.contains(key))
        return;
    DIR* stream = ::opendir(encoded.constData());
    if (!stream)
        return;
    ancestors.insert(key);
    result.folders.append(folder);
    QStringList subfolders;
    while (const dirent* entry = ::readdir(stream)) {
        if (--budget < 0)
            break;
        // fontconfig skips every name that starts with a dot, files and folders alike, but opens a folder's
        // ".uuid" where a cache folder holds no cache of it.
        const char* name = entry->d_name;
        if (name[0] == '.' && std::strcmp(name, ".uuid") != 0)
            continue;
        const QString path = folder + QLatin1Char('/') + QFile::decodeName(name);
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN && !userAreas.isEmpty()) {
            struct stat itself { };
            if (::lstat(QFile::encodeName(path).constData(), &itself) == 0 && S_ISLNK(itself.st_mode))
                type = DT_LNK;
        }
        // One to a FIFO is opened all the same while its folder is read: it holds the folder as any other.
        if (type == DT_LNK && !userAreas.isEmpty() && leadsInto(path, userAreas)) {
            struct stat target { };
            if (::stat(QFile::encodeName(path).constData(), &target) != 0 || S_ISDIR(target.st_mode)
                || S_ISREG(target.st_mode)) {
                result.userLinks.append(path);
                continue;
            }
        }
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat status { };
            if (::stat(QFile::encodeName(path).constData(), &status) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_FIFO;
        }
        if (type == DT_DIR) {
            if (name[0] != '.')
                subfolders.append(path);
        } else if (type != DT_REG) {
            result.files.append(path);
            result.held.insert(folder);
        }
    }
    ::closedir(stream);
    for (const QString& subfolder : std::as_const(subfolders))
        look(subfolder, ancestors, result, budget, userAreas);
    ancestors.remove(key);
}

// Every folder fontconfig will read from these (its configured folders), links followed as it follows
// them.
Look lookForNonRegularFiles(const QStringList& roots, const QStringList& userAreas)
{
    Look result;
    int budget = kLookBudget;
    for (const QString& root : roots) {
        QSet<std::pair<dev_t, ino_t>> ancestors;
        look(QDir::cleanPath(root), ancestors, result, budget, userAreas);
    }
    result.files.sort();
    result.files.removeDuplicates();
    result.userLinks.sort();
    result.userLinks.removeDuplicates();
    return result;
}

// In place of a configured folder that holds one of the found files, its subfolders (and so on down),
// for a configured folder is read whatever the configuration's rejections say.
void appendReadable(const QString& folder, const QSet<QString>& held, QStringList& readable)
{
    if (!held.contains(folder)) {
        readable.append(folder);
        return;
    }
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Qt lists a link to a FIFO among the folders.
        const QString child = folder + QLatin1Char('/') + name;
        if (struct stat status {};
            ::stat(QFile::encodeName(child).constData(), &status) == 0 && S_ISDIR(status.st_mode))
            appendReadable(child, held, readable);
    }
}

// Leaves out of the configuration's reading exactly the folders that hold the found files: fontconfig
// reads every file of a folder it scans before any rule of its configuration can reject one (a
// <rejectfont> glob applies to what it has read), but it only enters a subfolder its rejections accept.
// So a configured folder that holds one gives way to its subfolders, and any other folder that holds
// one is rejected by name, with its own subfolders configured in its place; the files beside the found
// ones are not listed, those around them are. The links named in rejected are rejected by name too (a
// linked file is read once while its folder is scanned, and never listed). narrowed: roots are not all
// the folders the configuration named, so its reading is set again even with nothing else to leave out.
void leaveOut(
    FcConfig* config, const QStringList& roots, const QSet<QString>& held, const QStringList& rejected, bool narrowed)
{
    if (held.isEmpty() && rejected.isEmpty() && !narrowed)
        return;
    QStringList readable;
    for (const QString& root : roots)
        appendReadable(QDir::cleanPath(root), held, readable);
    for (const QString& folder : held) {
        if (!roots.contains(folder))
            appendReadable(folder, held, readable);
    }
    readable.removeDuplicates();
    QString xml = QStringLiteral("<fontconfig><reset-dirs/>");
    for (const QString& folder : std::as_const(readable))
        xml += QStringLiteral("<dir>%1</dir>").arg(folder.toHtmlEscaped());
    // A glob knows no escape: a folder name holding * or ? leaves out a few more folders, never fewer.
    if (!held.isEmpty() || !rejected.isEmpty()) {
        xml += QStringLiteral("<selectfont><rejectfont>");
        for (const QString& path : QStringList(held.begin(), held.end()) + rejected)
            xml += QStringLiteral("<glob>%1</glob>").arg(path.toHtmlEscaped());
        xml += QStringLiteral("</rejectfont></selectfont>");
    }
    xml += QStringLiteral("</fontconfig>");
    const QByteArray bytes = xml.toUtf8();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(bytes.constData()), FcFalse);
}

// The state of a path, for telling whether a cache writer was already asked about it as it is.
QByteArray stateOf(const QByteArray& path)
{
    const PathState state = PathState::of(path);
    return path + '\0' + QByteArray::number(qulonglong(state.inode)) + ' ' + QByteArray::number(state.mode) + ' '
        + QByteArray::number(qlonglong(state.modified.tv_sec)) + ' ' + QByteArray::number(state.modified.tv_nsec);
}

// The folders fontconfig will read whose cache file is not a regular file: fontconfig would open it, and
// wait on a FIFO for ever. Each is left out of this reading, and the cache writer is asked to write its
// cache anew (fontconfig replaces a cache by renaming), never waited for: a configuration built after it
// takes the folder again. Those it could not write (in a cache folder it cannot write), or whose writes wait
// to be tried again, are left out as a folder that holds a FIFO is, named with the cache file.
void holdNonRegularCaches(FcConfig* config, Look& looked)
{
    const FontCacheFiles::NonRegular nonRegular = FontCacheFiles::nonRegularCaches(config);
    if (nonRegular.isEmpty())
        return;
    for (const QString& folder : std::as_const(looked.folders)) {
        const QByteArray name = QFile::encodeName(folder);
        const auto cache = nonRegular.constFind(FontCacheFiles::folderKey(name));
        if (looked.held.contains(folder) || cache == nonRegular.cend())
            continue;
        looked.held.insert(folder);
        const bool awaiting = FontCacheQueue::isPending(name)
            || (!FontCacheQueue::isDeferred(name) && !WorkPools::isStopping()
                && FontCacheQueue::askOnce({ name, FontCacheWriter::Mode::folder }, stateOf(*cache)));
        if (awaiting)
            looked.awaitingCaches.insert(folder);
        else
            looked.files.append(QFile::decodeName(*cache));
    }
    looked.files.sort();
    looked.files.removeDuplicates();
}

// The folders fontconfig's own files name, and for the interface only those outside the user's folders
// (a folder that is a link into them included).
QStringList rootsOf(FcConfig* config, const QStringList& userAreas)
{
    QStringList roots;
    for (const QString& root : takePaths(FcConfigGetFontDirs(config))) {
        const QString clean = QDir::cleanPath(root);
        if (userAreas.isEmpty() || !leadsInto(clean, userAreas))
            roots.append(clean);
    }
    roots.removeDuplicates();
    return roots;
}

// What the interface's configuration is built from: fontconfig's files and the folders it reads.
QStringList interfaceKeyOf(FcConfig* config, const QStringList& roots)
{
    return takePaths(FcConfigGetConfigFiles(config)) + QStringList { QString() } + roots;
}

// Whether the published interface configuration is still what that key would build. Call with the lock.
bool interfaceHolds(const QStringList& key)
{
    return g_interface && key == g_interfaceKey && FcConfigUptoDate(g_interface)
        && !(g_interfaceAwaitsCaches && g_interfaceAfterRuns != FontCacheQueue::endedRuns());
}

// The program's own configuration as fontconfig's own files give it, without the folders that would
// hold it. fontconfig reads the same folders as for the interface; those in the user's folders, and what
// a link leads to from those it reads into them, are taken from their caches (see UserFolderFonts).
FcConfig* loadWithoutNonRegularFiles(QStringList& interfaceKey)
{
    // A writer that ends from here on may have written a cache this build has read before.
    g_builtAfterRuns = FontCacheQueue::endedRuns();
    g_builtAfterChanges = g_filesChanged.load();
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return nullptr;
    const QStringList areas = userAreas();
    const QStringList all = rootsOf(config, {});
    const QStringList roots = rootsOf(config, areas);
    interfaceKey = interfaceKeyOf(config, roots);
    {
        std::lock_guard guard(foundMutex());
        named() = all;
    }
    Look looked = lookForNonRegularFiles(roots, areas);
    holdNonRegularCaches(config, looked);
    QStringList cached, cachedFiles;
    for (const QString& root : all) {
        if (!roots.contains(root))
            cached.append(root);
    }
    for (const QString& link : looked.userLinks)
        (QFileInfo(link).isDir() ? cached : cachedFiles).append(link);
    const Look lookedInCached = lookForNonRegularFiles(cached, {});
    leaveOut(config, roots, looked.held, looked.userLinks, roots != all);
    QStringList files = looked.files + lookedInCached.files;
    files.sort();
    files.removeDuplicates();
    const QSet<QString> held = looked.held - looked.awaitingCaches + lookedInCached.held;
    QStringList folders(held.begin(), held.end());
    folders.sort();
    std::vector<PathState> states;
    for (const QString& path : files + folders)
        states.push_back(PathState::of(QFile::encodeName(path)));
    {
        std::lock_guard guard(foundMutex());
        found() = Found { files, folders };
    }
    if (!FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    if (FcFontSet* set = FcConfigGetFonts(config, FcSetSystem)) {
        UserFolderFonts::Read read = UserFolderFonts::addFaces(config, set, cached, cachedFiles, lookedInCached.held);
        states.insert(states.end(), read.states.begin(), read.states.end());
        cachedFolders() = read.folders;
        CachedFolders& notes = cachedFolderSet();
        std::lock_guard guard(notes.mutex);
        notes.folders = QSet<QString>(read.folders.begin(), read.folders.end());
    }
    unseenStates() = std::move(states);
    return config;
}

// Whether what fontconfig does not look at itself changed since the last build: a FIFO removed gives
// its folder back (fonts added beside one that stays are still left out), a font added to a folder
// taken from its cache is taken.
bool unseenChanged()
{
    for (const PathState& state : unseenStates()) {
        if (!(PathState::of(state.path) == state))
            return true;
    }
    return false;
}

// The fonts the platform's font database added from memory (copies of the desktop's fonts) live in the
// current configuration's application set: a new interface configuration keeps them.
void carryApplicationFonts(FcConfig* from, FcConfig* to)
{
    FcFontSet* source = from ? FcConfigGetFonts(from, FcSetApplication) : nullptr;
    if (!source || source->nfont == 0)
        return;
    // fontconfig has no call that installs an application set; adding a file that does not exist
    // creates the empty set and leaves it in place.
    FcConfigAppFontAddFile(to, reinterpret_cast<const FcChar8*>("/nonexistent/glyphora-interface-fonts"));
    FcFontSet* target = FcConfigGetFonts(to, FcSetApplication);
    if (!target)
        return;
    for (int i = 0; i < source->nfont; ++i) {
        FcPatternReference(source->fonts[i]);
        FcFontSetAdd(target, source->fonts[i]);
    }
}

// Publishes the interface's configuration as fontconfig's current one, built again only when the files
// or the folders it comes from changed since. Rescans are switched off: Qt lists fonts with the implicit
// configuration, which fontconfig would otherwise rebuild by itself after 30 s with every folder in it.
void publishInterface()
{
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return;
    const QStringList areas = userAreas();
    const QStringList all = rootsOf(config, {});
    const QStringList roots = rootsOf(config, areas);
    const QStringList key = interfaceKeyOf(config, roots);
    const quint64 runs = FontCacheQueue::endedRuns();
    if (interfaceHolds(key)) {
        FcConfigDestroy(config);
        return;
    }
    Look looked = lookForNonRegularFiles(roots, areas);
    holdNonRegularCaches(config, looked);
    leaveOut(config, roots, looked.held, looked.userLinks, roots != all);
    if (!FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return;
    }
    FcConfigSetRescanInterval(config, 0);
    carryApplicationFonts(g_interface, config);
    FcConfigSetCurrent(config);
    // fontconfig has read how to load caches by now, or reads it here: the environment is the session's again.
    FontCacheFiles::keepReadingCachesIntoMemory();
    g_interfaceAwaitsCaches = !looked.awaitingCaches.isEmpty();
    g_interfaceAfterRuns = runs;
    if (g_interface)
        FcConfigDestroy(g_interface);
    // Our own reference besides the current one: the platform's font database destroys "its"
    // configuration as the application goes, and fontconfig would then still point at it.
    g_interface = config;
    g_interfaceKey = key;
}

void prepare(FcConfig* config)
{
    FcConfigSetRescanInterval(config, 0);
    for (const RebuildHook& hook : hooks())
        hook(config);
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
        return current();
    // Never the configuration fontconfig would make itself on first use: it reads every file unseen.
    if (!g_own || !FcConfigUptoDate(g_own) || unseenChanged() || g_builtAfterRuns != FontCacheQueue::endedRuns()
        || g_builtAfterChanges != g_filesChanged.load())
        reinitialize();
    return current();
}

FcConfig* complete(std::unique_lock<std::recursive_timed_mutex>& lock)
{
    const auto deadline = std::chrono::steady_clock::now() + kCompleteWait;
    for (;;) {
        if (!lock.owns_lock())
            lock.lock();
        // Once the quit has begun nothing will use a rebuild: the configuration as it is (or none yet).
        if (WorkPools::isStopping())
            return built();
        FcConfig* config = upToDate();
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (isClosed() || WorkPools::isStopping() || left.count() <= 0
            || FontCacheQueue::waitUntilIdle(std::chrono::milliseconds(0)))
            return config;
        lock.unlock();
        FontCacheQueue::waitUntilIdle(left);
    }
}

FcConfig* current()
{
    std::lock_guard guard(mutex());
    if (isClosed())
        return g_closed ? g_closed : g_own;
    if (!g_own)
        reinitialize();
    return g_own;
}

FcConfig* built()
{
    std::lock_guard guard(mutex());
    if (isClosed())
        return g_closed ? g_closed : g_own;
    return g_own;
}

FcConfig* interfaceConfiguration()
{
    std::lock_guard guard(mutex());
    return g_interface;
}

void reinitialize()
{
    std::lock_guard guard(mutex());
    if (isClosed())
        return;
    // The hooks run before the new configuration replaces the old one, so that a reader never sees it
    // without the files added for this process.
    QStringList interfaceKey;
    FcConfig* fresh = loadWithoutNonRegularFiles(interfaceKey);
    if (fresh) {
        prepare(fresh);
        FcConfig* old = g_own;
        g_own = fresh;
        if (old)
            FcConfigDestroy(old);
    }
    // The same files and folders as the published one: nothing to parse again (the rebuilds after a font
    // folder changed, every activation).
    if (!fresh || !interfaceHolds(interfaceKey))
        publishInterface();
}

void publishInterfaceConfiguration()
{
    std::lock_guard guard(mutex());
    if (!isClosed())
        publishInterface();
}

quint64 generation()
{
    return g_generation.load(std::memory_order_relaxed);
}

void refreshFolder(const QString& folder)
{
    refreshFolders({ folder });
}

void refreshFolders(const QStringList& changed, const QStringList& around)
{
    if (isClosed() || WorkPools::isStopping())
        return;
    // The process that writes the caches opens every file of the folders it reads, a FIFO would hold it
    // until its time is out: a folder that holds one, or holds a folder that does, is left to the rebuild.
    const QStringList leftOut = leftOutFolders();
    const auto handable = [&leftOut](const QStringList& folders) {
        QStringList result;
        for (const QString& folder : folders) {
            const QString clean = QDir::cleanPath(folder);
            const bool holds = std::any_of(leftOut.begin(), leftOut.end(),
                [&clean](const QString& held) { return held == clean || held.startsWith(Paths::folderPrefix(clean)); });
            if (QFileInfo(clean).isDir() && !holds && !holdsNonRegularFile(clean))
                result.append(clean);
        }
        result.removeDuplicates();
        return result;
    };
    std::vector<FontCacheWriter::Request> requests;
    for (const QString& folder : handable(changed))
        requests.push_back({ QFile::encodeName(folder), FontCacheWriter::Mode::tree });
    for (const QString& folder : handable(around))
        requests.push_back({ QFile::encodeName(folder), FontCacheWriter::Mode::current });
    FontCacheQueue::add(requests);
}

void noteChangedFiles(const QStringList& folders)
{
    std::vector<FontCacheWriter::Request> requests;
    {
        CachedFolders& notes = cachedFolderSet();
        std::lock_guard guard(notes.mutex);
        for (const QString& folder : folders) {
            const QString clean = QDir::cleanPath(folder);
            // Written only where a file's bytes may have changed since the cache was: a change of mode,
            // owner or links alone (chmod -R while the program runs) leaves the caches as they are.
            if (notes.folders.contains(clean))
                requests.push_back({ QFile::encodeName(clean), FontCacheWriter::Mode::current });
        }
    }
    // Another program may go on changing the folder (a font build, an editor): its cache is written once it
    // settles, not at every change.
    if (requests.empty() || isClosed() || WorkPools::isStopping())
        return;
    g_filesChanged.fetch_add(1);
    FontCacheQueue::add(requests, FontCacheQueue::Pace::settled);
}

QStringList folders()
{
    std::lock_guard guard(mutex());
    QStringList all = takePaths(FcConfigGetFontDirs(current())) + cachedFolders();
    all.removeDuplicates();
    return all;
}

bool holdsNonRegularFile(const QString& folder)
{
    for (const QString& name :
        QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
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
    return found().files;
}

QStringList leftOutFolders()
{
    std::lock_guard guard(foundMutex());
    return found().folders;
}

QStringList namedFolders()
{
    std::lock_guard guard(foundMutex());
    return named();
}

void close()
{
    std::unique_lock lock(mutex(), std::defer_lock);
    const bool locked = lock.try_lock_for(kCloseWait);
    g_closing.store(true);
    if (!locked || g_closed)
        return;
    g_closed = g_own;
    if (g_closed)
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

bool drawableAtAnySize(FcPattern* font)
{
    FcBool scalable = FcFalse;
    FcBool color = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    FcPatternGetBool(font, FC_COLOR, 0, &color);
    return scalable || color;
}

void addRebuildHook(RebuildHook hook)
{
    std::lock_guard guard(mutex());
    hooks().push_back(std::move(hook));
}

} // namespace FontConfig
