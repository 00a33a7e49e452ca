#include "platform/UserFolderFonts.h"

#include "platform/FontCacheFiles.h"
#include "platform/FontCacheLedger.h"
#include "platform/FontCacheQueue.h"
#include "platform/FontFace.h"
#include "platform/WorkPools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fontconfig/fontconfig.h>

#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace UserFolderFonts {

namespace {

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

// Why a folder's cache does not speak for its files, as they are now: the cache file (or none) and the state
// of the folder and of each file it does not speak for. The writer is asked once for each.
QByteArray reasonOf(
    FcConfig* config, const QByteArray& folder, const QByteArray& cacheFile, const QSet<QByteArray>& unsaid)
{
    QCryptographicHash reason(QCryptographicHash::Sha256);
    reason.addData(FontCacheFiles::cacheState(config, folder));
    QList<QByteArray> paths { folder, cacheFile };
    QList<QByteArray> files(unsaid.begin(), unsaid.end());
    std::sort(files.begin(), files.end());
    paths += files;
    for (const QByteArray& path : std::as_const(paths)) {
        const PathState state = PathState::of(path);
        reason.addData(path);
        const long long values[] = { state.exists, (long long)state.inode, (long long)state.size,
            (long long)state.modified.tv_sec, (long long)state.modified.tv_nsec, (long long)state.changed.tv_sec,
            (long long)state.changed.tv_nsec };
        reason.addData(QByteArrayView(reinterpret_cast<const char*>(values), sizeof values));
    }
    return reason.result();
}

class Reader {
public:
    Reader(FcConfig* config, FcFontSet* set, const QSet<QString>& held)
        : m_config(config)
        , m_set(set)
        , m_held(held)
        , m_nonRegular(FontCacheFiles::nonRegularCaches(config))
    {
    }

    // A folder seen for the first time: its state is kept before its faces are taken, so that a change
    // while they are taken shows at the next look.
    void visit(const QString& folder)
    {
        // Once the quit has begun nothing will use this build: it ends as soon as it can.
        if (WorkPools::isStopping())
            return;
        const QString clean = QDir::cleanPath(folder);
        const PathState state = PathState::of(encoded(clean));
        if (!state.exists || !S_ISDIR(state.mode)) {
            // One made later (the user's fonts folder, by hand) calls for another build.
            m_read.states.push_back(state);
            return;
        }
        // A link to a folder already read (one of its parents, or the same folder by another name).
        const std::pair<dev_t, ino_t> identity { state.device, state.inode };
        if (m_seen.contains(identity))
            return;
        m_seen.insert(identity);
        m_read.states.push_back(state);
        m_read.folders.append(clean);
        take(clean);
    }

    // The folder's cache gives the files it speaks for. The others are for the process that writes caches,
    // which is asked once for what the folder is now: until it is done they are left out (FontConfig::
    // complete() waits for it); once it had its go without a cache that speaks for them, or while its writes
    // wait to be tried again or for the folder to settle, our own reads take them.
    void take(const QString& folder)
    {
        QStringList subfolders = subfoldersOnDisk(folder);
        if (!m_held.contains(folder)) {
            const QByteArray name = encoded(folder);
            QByteArray file;
            FcCache* cache = FontCacheFiles::load(m_config, name, m_nonRegular, &file);
            QSet<QByteArray> unsaid;
            if (cache) {
                const QList<QByteArray> files = FontCacheFiles::unsaidFiles(name, file);
                unsaid = QSet<QByteArray>(files.begin(), files.end());
            }
            bool ownReads = false;
            if ((!cache || !unsaid.isEmpty()) && !FontCacheQueue::isPending(name)) {
                if (!FontCacheQueue::isDeferred(name) && !holdsHeld(folder))
                    (void)FontCacheQueue::askOnce(
                        { name, FontCacheWriter::Mode::current }, reasonOf(m_config, name, file, unsaid));
                // Asked for a write that waits for the folder to settle, or not asked: nobody waits.
                ownReads = !FontCacheQueue::isPending(name);
            }
            if (cache) {
                addFromCache(cache, nullptr, &unsaid);
                for (int i = 0; i < FcCacheNumSubdir(cache); ++i)
                    subfolders.append(decoded(FcCacheSubdir(cache, i)));
                FcDirCacheUnload(cache);
            }
            if (ownReads) {
                if (cache) {
                    for (const QByteArray& changedFile : std::as_const(unsaid))
                        readFile(QFile::decodeName(changedFile));
                } else {
                    for (const QString& path : filesOnDisk(folder))
                        readFile(path);
                }
            }
        }
        subfolders.removeDuplicates();
        for (const QString& subfolder : std::as_const(subfolders))
            visit(subfolder);
    }

    // Single files, from their folder's cache when it names them (the folder fontconfig itself read) and
    // they did not change since it was written, else from our own reads.
    void addFiles(const QStringList& files)
    {
        QHash<QString, QSet<QByteArray>> byFolder;
        for (const QString& file : files)
            byFolder[QFileInfo(file).path()].insert(encoded(file));
        for (auto it = byFolder.begin(); it != byFolder.end(); ++it) {
            QSet<QByteArray>& wanted = it.value();
            const QByteArray folder = encoded(it.key());
            QByteArray file;
            if (FcCache* cache = FontCacheFiles::load(m_config, folder, m_nonRegular, &file)) {
                const QList<QByteArray> since = FontCacheFiles::unsaidFiles(folder, file);
                const QSet<QByteArray> unsaid(since.begin(), since.end());
                addFromCache(cache, &wanted, &unsaid);
                FcDirCacheUnload(cache);
            }
            for (const QByteArray& path : std::as_const(wanted))
                readFile(QFile::decodeName(path));
        }
    }

    Read result() { return std::move(m_read); }

private:
    // Opening a FIFO waits for a writer: the writer is never handed a folder that holds one, its own or a
    // subfolder's.
    bool holdsHeld(const QString& folder) const
    {
        return std::any_of(
            m_held.begin(), m_held.end(), [&](const QString& held) { return isInsideOrEqual(held, folder); });
    }

    // The cache's faces, or only those of the wanted files (which are then taken out of wanted); never
    // those of the unsaid files, which changed since the cache was written.
    void addFromCache(FcCache* cache, QSet<QByteArray>* wanted, const QSet<QByteArray>* unsaid)
    {
        FcFontSet* faces = FcCacheCopySet(cache);
        if (!faces)
            return;
        QSet<QByteArray> found;
        for (int i = 0; i < faces->nfont; ++i) {
            FcPattern* pattern = faces->fonts[i];
            if (wanted || !unsaid->isEmpty()) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch)
                    continue;
                const QByteArray path(reinterpret_cast<const char*>(file));
                if (unsaid->contains(path) || (wanted && !wanted->contains(path)))
                    continue;
                found.insert(path);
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
        if (WorkPools::isStopping())
            return;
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
    FontCacheFiles::NonRegular m_nonRegular;
    QSet<std::pair<dev_t, ino_t>> m_seen;
    Read m_read;
};

} // namespace

Read addFaces(
    FcConfig* config, FcFontSet* set, const QStringList& folders, const QStringList& files, const QSet<QString>& held)
{
    Reader reader(config, set, held);
    for (const QString& folder : folders)
        reader.visit(folder);
    reader.addFiles(files);
    // A build cut short by the quit saw only some folders: what is known of the others stays.
    if (!WorkPools::isStopping())
        FontCacheLedger::save();
    return reader.result();
}

} // namespace UserFolderFonts
