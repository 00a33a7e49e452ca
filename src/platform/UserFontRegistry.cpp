#include "platform/UserFontRegistry.h"

#include "platform/FontCacheFiles.h"
#include "platform/FontConfig.h"
#include "platform/FontFace.h"
#include "platform/Paths.h"
#include "platform/RegisteredFontsNotifier.h"
#include "platform/WorkPools.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <fontconfig/fontconfig.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace {

// Longest file name most Linux file systems accept, in bytes.
constexpr qsizetype kMaxNameBytes = 255;

QString hashOf(const QString& target)
{
    return QString::fromLatin1(QCryptographicHash::hash(target.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

QString subfolderOf(const QString& target)
{
    return QDir::cleanPath(Paths::activationLinkFolder()) + QLatin1Char('/') + hashOf(target).left(2);
}

// The text of a symbolic link as stored, without resolving it further; nothing when path is no link.
std::optional<QString> readLink(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    QByteArray buffer(info.st_size > 0 ? info.st_size + 1 : PATH_MAX, '\0');
    const ssize_t length = ::readlink(encoded.constData(), buffer.data(), buffer.size());
    if (length < 0 || length >= buffer.size())
        return std::nullopt;
    buffer.truncate(length);
    return QFile::decodeName(buffer);
}

bool exists(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

struct BatchResult {
    QList<FontRegistry::Error> errors;
    bool changed = false;
};

QString displayName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// fontconfig decides whether a cache is current from the folder's modification time, whose granularity
// can hide a second change within the same tick. Reading exactly the folders we touched again by force
// makes the caches right whatever the file system and costs one small folder each. The caches are written
// where the configuration says, so other programs reuse them at their next rescan. Created or removed
// link subfolders change the link folder itself (and, the first time, the user's fonts folder that
// holds it): their caches are brought up to date, without reading every link below them again.
void refreshFontconfig(const QSet<QString>& touched, bool changedFolders)
{
    if (touched.isEmpty() && !changedFolders)
        return;
    // Once the quit has begun, the caches are left for the next start, which reads the folders afresh.
    if (WorkPools::isStopping())
        return;
    QStringList around;
    if (changedFolders)
        around << Paths::activationLinkFolder() << Paths::userFontsFolder();
    FontConfig::refreshFolders(QStringList(touched.begin(), touched.end()), around);
}

// Batches run on a pool, possibly side by side: one at a time in the link folder, so a subfolder that
// one batch found empty and removes is never the one another batch has just made for a new link.
std::mutex& linkFolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The subfolders among these that hold nothing any more go: deactivations would otherwise leave one
// behind for every hash prefix ever used. True when one went. rmdir refuses a folder that is not empty.
bool removeEmptyFolders(const QSet<QString>& folders)
{
    bool removed = false;
    for (const QString& folder : folders)
        removed = ::rmdir(QFile::encodeName(folder).constData()) == 0 || removed;
    return removed;
}

// The link's own time against the file's last change (ctime follows every rewrite, and a rename into
// place, whatever modification time a copy kept): a file changed after its link was made. A path that is
// itself a symbolic link (or a chain of them) changed too when one of them was made or renamed into place
// since: it leads to another file now, whose own times may be far older than our link.
bool changedSinceLinked(const QString& target, const QString& link)
{
    struct stat file { };
    struct stat linkInfo { };
    if (::stat(QFile::encodeName(target).constData(), &file) != 0
        || ::lstat(QFile::encodeName(link).constData(), &linkInfo) != 0)
        return false;
    const auto later = [](const timespec& a, const timespec& b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    timespec changed = later(file.st_ctim, file.st_mtim) ? file.st_ctim : file.st_mtim;
    // The kernel follows at most 40 links; a longer chain does not open anyway.
    QString step = target;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info { };
        if (::lstat(QFile::encodeName(step).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        if (later(info.st_ctim, changed))
            changed = info.st_ctim;
        const std::optional<QString> next = readLink(step);
        if (!next)
            break;
        step = QDir::isAbsolutePath(*next) ? *next : QFileInfo(step).path() + QLatin1Char('/') + *next;
    }
    return later(changed, linkInfo.st_mtim);
}

// The names of the files that fontconfig's cache of a link folder lists, when that cache is current; nothing
// without one (fontconfig reads the folder afresh at its next use anyway). Names only: the cache may spell
// the folder another way than we do.
std::optional<QSet<QString>> cachedNames(const QString& folder)
{
    std::lock_guard guard(FontConfig::mutex());
    if (WorkPools::isStopping())
        return std::nullopt;
    FcConfig* config = FontConfig::current();
    FcCache* cache = FontCacheFiles::load(config, QFile::encodeName(folder), FontCacheFiles::nonRegularCaches(config));
    if (!cache)
        return std::nullopt;
    QSet<QString> names;
    if (FcFontSet* set = FcCacheCopySet(cache)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                names.insert(QFileInfo(QFile::decodeName(reinterpret_cast<const char*>(file))).fileName());
        }
        FcFontSetDestroy(set);
    }
    FcDirCacheUnload(cache);
    return names;
}

BatchResult renewSync(const QStringList& paths)
{
    BatchResult result;
    std::lock_guard guard(linkFolderMutex());
    QSet<QString> touched;
    // A link folder whose cache was rebuilt while a target was away (an unplugged disk) lists nothing for
    // it: once the file is back, its link is made anew or no other program sees it again.
    QHash<QString, std::optional<QSet<QString>>> cached;
    const auto leftOutOfCache = [&cached](const QString& target, const QString& link) {
        const QString folder = QFileInfo(link).path();
        auto it = cached.find(folder);
        if (it == cached.end())
            it = cached.insert(folder, cachedNames(folder));
        return it->has_value() && !(*it)->contains(QFileInfo(link).fileName()) && QFileInfo(target).isFile();
    };
    for (const QString& path : paths) {
        const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const QString link = UserFontRegistry::linkPath(target);
        if (readLink(link) != target || !(changedSinceLinked(target, link) || leftOutOfCache(target, link)))
            continue;
        // A new link renamed over the old one: the font never leaves the other programs' lists, and the
        // folder's time changes, which is what makes them read it again.
        const QString fresh
            = QFileInfo(link).path() + QStringLiteral("/.") + QFileInfo(link).fileName() + QStringLiteral(".renew");
        const QByteArray encodedFresh = QFile::encodeName(fresh);
        ::unlink(encodedFresh.constData());
        const bool ok = ::symlink(QFile::encodeName(target).constData(), encodedFresh.constData()) == 0
            && ::rename(encodedFresh.constData(), QFile::encodeName(link).constData()) == 0;
        if (!ok) {
            ::unlink(encodedFresh.constData());
            result.errors.append({ path,
                UserFontRegistry::tr("Impossible de renouveler le lien d'activation de « %1 ».")
                    .arg(displayName(target)) });
            continue;
        }
        touched.insert(QFileInfo(link).path());
        result.changed = true;
    }
    refreshFontconfig(touched, false);
    return result;
}

BatchResult registerSync(const QStringList& paths)
{
    BatchResult result;
    std::lock_guard guard(linkFolderMutex());
    QSet<QString> touched;
    bool createdFolders = false;
    for (const QString& path : paths) {
        const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const QString name = displayName(target);
        if (!QFileInfo::exists(target)) {
            result.errors.append({ path, UserFontRegistry::tr("Le fichier « %1 » est introuvable.").arg(name) });
            continue;
        }
        // Read, never mapped: the file may be cut short by another program while it is looked at.
        if (!QFileInfo(target).isFile() || !FontFace::open({ target, 0 })) {
            result.errors.append(
                { path, UserFontRegistry::tr("Le fichier « %1 » n'est pas une police lisible.").arg(name) });
            continue;
        }
        const QString link = UserFontRegistry::linkPath(target);
        const std::optional<QString> current = readLink(link);
        if (current == target)
            continue;
        const QString folder = subfolderOf(target);
        if (!QFileInfo(folder).isDir())
            createdFolders = true;
        bool ok = Paths::ensureFolder(folder);
        // A link of ours with another target can only come from a hash collision: it is replaced. Anything
        // that is not a link is left alone.
        if (ok && current)
            ok = QFile::remove(link);
        if (ok && !current && exists(link))
            ok = false;
        ok = ok && ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
        if (!ok) {
            result.errors.append(
                { path, UserFontRegistry::tr("Impossible de créer le lien d'activation de « %1 ».").arg(name) });
            continue;
        }
        touched.insert(folder);
        result.changed = true;
    }
    refreshFontconfig(touched, createdFolders);
    return result;
}

BatchResult unregisterSync(const QStringList& paths)
{
    BatchResult result;
    std::lock_guard guard(linkFolderMutex());
    QSet<QString> touched;
    for (const QString& path : paths) {
        const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const QString folder = subfolderOf(target);
        const QString prefix = hashOf(target) + QLatin1Char('-');
        bool found = false;
        bool failed = false;
        // The link at its own name first: a folder that cannot be listed must not make it look absent.
        QStringList links { UserFontRegistry::linkPath(target) };
        const QStringList names
            = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& entry : names) {
            const QString link = folder + QLatin1Char('/') + entry;
            if (entry.startsWith(prefix) && link != links.first())
                links.append(link);
        }
        for (const QString& link : std::as_const(links)) {
            if (readLink(link) != target)
                continue;
            found = true;
            if (::unlink(QFile::encodeName(link).constData()) == 0) {
                touched.insert(folder);
                result.changed = true;
            } else {
                failed = true;
            }
        }
        if (failed)
            result.errors.append({ path,
                UserFontRegistry::tr("Impossible de retirer le lien d'activation de « %1 ».")
                    .arg(displayName(target)) });
        else if (!found)
            result.errors.append(
                { path, UserFontRegistry::tr("Le fichier « %1 » n'est pas activé.").arg(displayName(target)),
                    FontRegistry::Error::Kind::notRegistered });
    }
    const bool removedFolders = removeEmptyFolders(touched);
    refreshFontconfig(touched, removedFolders);
    return result;
}

// One batch off the main thread; a change it made is announced.
QCoro::Task<QList<FontRegistry::Error>> runBatch(RegisteredFontsNotifier* notifier, QThreadPool& pool,
    BatchResult (*batch)(const QStringList& paths), QStringList paths)
{
    // The future is a named local, never awaited in place: see platform/Guarded.h.
    QFuture<BatchResult> work = QtConcurrent::run(&pool, [batch, paths] { return batch(paths); });
    const BatchResult result = co_await work;
    if (result.changed)
        notifier->notifyChanged();
    co_return result.errors;
}

} // namespace

QStringList UserFontRegistry::registeredFilesSync()
{
    const QString root = QDir::cleanPath(Paths::activationLinkFolder());
    QStringList targets;
    const QStringList subfolders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& subfolder : subfolders) {
        const QString folder = root + QLatin1Char('/') + subfolder;
        const QStringList names
            = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            const QString link = folder + QLatin1Char('/') + name;
            const std::optional<QString> target = readLink(link);
            // Only the links this registry makes: an absolute target whose link sits at the target's name.
            if (target && QDir::isAbsolutePath(*target) && UserFontRegistry::linkPath(*target) == link)
                targets.append(*target);
        }
    }
    return targets;
}

QCoro::Task<std::optional<QStringList>> UserFontRegistry::registeredFiles()
{
    QFuture<QStringList> work = QtConcurrent::run(&WorkPools::userInitiated(), [] { return registeredFilesSync(); });
    co_return co_await work;
}

std::optional<qint64> UserFontRegistry::registrationsChangedAtSync()
{
    const QString root = QDir::cleanPath(Paths::activationLinkFolder());
    const auto modified = [](const QString& folder) -> std::optional<qint64> {
        struct stat info { };
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return std::nullopt;
        return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    };
    std::optional<qint64> latest = modified(root);
    if (!latest)
        return std::nullopt;
    const QStringList subfolders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& subfolder : subfolders) {
        if (const std::optional<qint64> time = modified(root + QLatin1Char('/') + subfolder))
            latest = std::max(*latest, *time);
    }
    return latest;
}

QCoro::Task<std::optional<qint64>> UserFontRegistry::registrationsChangedAt()
{
    QFuture<std::optional<qint64>> work
        = QtConcurrent::run(&WorkPools::userInitiated(), [] { return registrationsChangedAtSync(); });
    co_return co_await work;
}

UserFontRegistry::UserFontRegistry(RegisteredFontsNotifier* notifier)
    : m_notifier(notifier ? notifier : &RegisteredFontsNotifier::instance())
{
}

QString UserFontRegistry::linkPath(const QString& target)
{
    const QString clean = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    const QString hash = hashOf(clean);
    QString name = QFileInfo(clean).fileName();
    // Keep the link name within the file system's limit; the hash alone already makes it unique.
    if ((hash.size() + 1 + name.toUtf8().size()) > kMaxNameBytes) {
        const QString suffix = QFileInfo(clean).suffix();
        name = suffix.isEmpty() ? QStringLiteral("font") : QStringLiteral("font.") + suffix.left(16);
    }
    return subfolderOf(clean) + QLatin1Char('/') + hash + QLatin1Char('-') + name;
}

std::optional<QString> UserFontRegistry::targetOf(const QString& path)
{
    const QString links = QDir::cleanPath(Paths::activationLinkFolder()) + QLatin1Char('/');
    if (!QDir::cleanPath(path).startsWith(links))
        return std::nullopt;
    return readLink(path);
}

QCoro::Task<QList<FontRegistry::Error>> UserFontRegistry::registerFiles(QStringList paths)
{
    return runBatch(m_notifier, WorkPools::userInitiated(), registerSync, std::move(paths));
}

QCoro::Task<QList<FontRegistry::Error>> UserFontRegistry::renewChangedFiles(QStringList paths)
{
    return runBatch(m_notifier, WorkPools::utility(), renewSync, std::move(paths));
}

QCoro::Task<QList<FontRegistry::Error>> UserFontRegistry::unregisterFiles(QStringList paths)
{
    return runBatch(m_notifier, WorkPools::userInitiated(), unregisterSync, std::move(paths));
}
