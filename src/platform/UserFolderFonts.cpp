#include "platform/UserFolderFonts.h"

#include "platform/FontFace.h"
#include "platform/WorkPools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fontconfig/fontconfig.h>

#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace UserFolderFonts {

namespace {

// How long the process that writes caches may take: a first start reads every font of the user's folders.
constexpr std::chrono::seconds kCacheWriterWait { 20 };
constexpr std::chrono::milliseconds kCacheWriterPoll { 2 };
// The folders it reads at most, links going round included.
constexpr int kMaxCachedFolders = 100000;
// The members of one file our own reads look at, whatever number a damaged file claims.
constexpr long kMaxMembers = 1024;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

const FcChar8* text(const QByteArray& bytes)
{
    return reinterpret_cast<const FcChar8*>(bytes.constData());
}

QString decoded(const FcChar8* value)
{
    return QFile::decodeName(reinterpret_cast<const char*>(value));
}

bool isInsideOrEqual(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The subfolders fontconfig would enter, from the folder's own listing: a cache may not show one made
// within the clock tick of its writing. fontconfig skips every name that starts with a dot.
QStringList subfoldersOnDisk(const QString& folder)
{
    QStringList subfolders;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Qt lists a link to a FIFO among the folders.
        const QString child = folder + QLatin1Char('/') + name;
        if (struct stat status {}; ::stat(encoded(child).constData(), &status) == 0 && S_ISDIR(status.st_mode))
            subfolders.append(child);
    }
    return subfolders;
}

QStringList filesOnDisk(const QString& folder)
{
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files.append(folder + QLatin1Char('/') + name);
    return files;
}

// In the process that writes caches, which runs fontconfig alone and nothing of Qt: whether the folder
// holds what is neither a folder nor a regular file (opening it would wait for ever). Stats, never opens.
bool holdsNonRegularFile(const char* folder)
{
    DIR* stream = ::opendir(folder);
    if (!stream)
        return false;
    bool holds = false;
    std::string path;
    while (const dirent* entry = ::readdir(stream)) {
        if (entry->d_type == DT_DIR || entry->d_type == DT_REG)
            continue;
        path.assign(folder).append("/").append(entry->d_name);
        struct stat status { };
        if (::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) {
            holds = true;
            break;
        }
    }
    ::closedir(stream);
    return holds;
}

// fontconfig's own reading of a folder and of its subfolders, as its cache program does it, the cache
// files written where the configuration says; a folder holding a FIFO is left with its subfolders.
void writeTree(FcConfig* config, const char* folder, bool forced, int& budget)
{
    if (--budget < 0 || holdsNonRegularFile(folder))
        return;
    FcCache* cache = FcDirCacheRead(reinterpret_cast<const FcChar8*>(folder), forced ? FcTrue : FcFalse, config);
    if (!cache)
        return;
    std::vector<std::string> subfolders;
    for (int i = 0; i < FcCacheNumSubdir(cache); ++i)
        subfolders.emplace_back(reinterpret_cast<const char*>(FcCacheSubdir(cache, i)));
    FcDirCacheUnload(cache);
    for (const std::string& subfolder : subfolders)
        writeTree(config, subfolder.c_str(), forced, budget);
}

class Reader {
public:
    Reader(FcConfig* config, FcFontSet* set, const QSet<QString>& held)
        : m_config(config)
        , m_set(set)
        , m_held(held)
    {
    }

    // A folder seen for the first time: its state is kept before its faces are taken, so that a change
    // while they are taken shows at the next look.
    void visit(const QString& folder, bool mayWait)
    {
        const QString clean = QDir::cleanPath(folder);
        const PathState state = PathState::of(encoded(clean));
        if (!state.exists || !S_ISDIR(state.mode))
            return;
        // A link to a folder already read (one of its parents, or the same folder by another name).
        const std::pair<dev_t, ino_t> identity { state.device, state.inode };
        if (m_seen.contains(identity))
            return;
        m_seen.insert(identity);
        m_read.states.push_back(state);
        m_read.folders.append(clean);
        take(clean, mayWait);
    }

    // mayWait: a folder without a current cache is put aside for the process that writes caches, else
    // read here.
    void take(const QString& folder, bool mayWait)
    {
        QStringList subfolders = subfoldersOnDisk(folder);
        if (!m_held.contains(folder)) {
            FcCache* cache = FcDirCacheLoad(text(encoded(folder)), m_config, nullptr);
            if (!cache && mayWait) {
                m_pending.append(folder);
                return;
            }
            if (cache) {
                addFromCache(cache, nullptr);
                for (int i = 0; i < FcCacheNumSubdir(cache); ++i)
                    subfolders.append(decoded(FcCacheSubdir(cache, i)));
                FcDirCacheUnload(cache);
            } else {
                for (const QString& file : filesOnDisk(folder))
                    readFile(file);
            }
        }
        for (const QString& subfolder : std::as_const(subfolders))
            visit(subfolder, mayWait);
    }

    // Single files, from their folder's cache when it names them (the folder fontconfig itself read),
    // else from our own reads.
    void addFiles(const QStringList& files)
    {
        QHash<QString, QSet<QByteArray>> byFolder;
        for (const QString& file : files)
            byFolder[QFileInfo(file).path()].insert(encoded(file));
        for (auto it = byFolder.begin(); it != byFolder.end(); ++it) {
            QSet<QByteArray>& wanted = it.value();
            if (FcCache* cache = FcDirCacheLoad(text(encoded(it.key())), m_config, nullptr)) {
                addFromCache(cache, &wanted);
                FcDirCacheUnload(cache);
            }
            for (const QByteArray& file : std::as_const(wanted))
                readFile(QFile::decodeName(file));
        }
    }

    // Every folder put aside, once its cache was written: from its cache, else read here.
    void takePending()
    {
        for (const QString& folder : std::exchange(m_pending, {}))
            take(folder, false);
    }

    const QStringList& pending() const { return m_pending; }
    Read result() { return std::move(m_read); }

private:
    // The cache's faces, or only those of the wanted files (which are then taken out of wanted).
    void addFromCache(FcCache* cache, QSet<QByteArray>* wanted)
    {
        FcFontSet* faces = FcCacheCopySet(cache);
        if (!faces)
            return;
        QSet<QByteArray> found;
        for (int i = 0; i < faces->nfont; ++i) {
            FcPattern* pattern = faces->fonts[i];
            if (wanted) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch
                    || !wanted->contains(reinterpret_cast<const char*>(file)))
                    continue;
                found.insert(reinterpret_cast<const char*>(file));
            }
            FcPatternReference(pattern);
            FcFontSetAdd(m_set, pattern);
        }
        FcFontSetDestroy(faces);
        if (wanted)
            *wanted -= found;
    }

    // One pattern per member, as fontconfig makes them when it reads a file, from our own read of it.
    void readFile(const QString& path)
    {
        const QByteArray file = encoded(path);
        const PathState state = PathState::of(file);
        bool any = false;
        long members = 1;
        for (long member = 0; member < members; ++member) {
            const std::optional<FontFace> face = FontFace::open({ path, member });
            if (member == 0)
                members = std::min(face ? long(face->handle()->num_faces) : FontFace::memberCount(path), kMaxMembers);
            if (!face)
                continue;
            FcPattern* pattern = FcFreeTypeQueryFace(face->handle(), text(file), unsigned(member), nullptr);
            if (!pattern)
                continue;
            FcConfigSubstitute(m_config, pattern, FcMatchScan);
            FcFontSetAdd(m_set, pattern);
            any = true;
        }
        if (!any)
            m_read.states.push_back(state);
    }

    FcConfig* m_config;
    FcFontSet* m_set;
    const QSet<QString>& m_held;
    QSet<std::pair<dev_t, ino_t>> m_seen;
    QStringList m_pending;
    Read m_read;
};

} // namespace

Read addFaces(
    FcConfig* config, FcFontSet* set, const QStringList& folders, const QStringList& files, const QSet<QString>& held)
{
    Reader reader(config, set, held);
    for (const QString& folder : folders)
        reader.visit(folder, true);
    reader.addFiles(files);
    if (!reader.pending().isEmpty() && !WorkPools::isStopping()) {
        // Opening a FIFO waits for a writer: the process that writes caches is never handed a folder that
        // holds one, its own or a subfolder's.
        QStringList handed;
        for (const QString& folder : reader.pending()) {
            if (std::none_of(held.begin(), held.end(), [&](const QString& h) { return isInsideOrEqual(h, folder); }))
                handed.append(folder);
        }
        writeCaches(config, handed, false);
        reader.takePending();
    }
    return reader.result();
}

bool writeCaches(FcConfig* config, const QStringList& folders, bool forced)
{
    if (folders.isEmpty())
        return true;
    std::vector<QByteArray> paths;
    for (const QString& folder : folders)
        paths.push_back(encoded(QDir::cleanPath(folder)));
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        int budget = kMaxCachedFolders;
        for (const QByteArray& path : paths)
            writeTree(config, path.constData(), forced, budget);
        ::_exit(0);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kCacheWriterWait;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(kCacheWriterPoll);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace UserFolderFonts
