// Finding the font files of the watched folders, keeping the lists current with the file system, and
// registering the files for this process (and activating them where asked).
#include "library/FolderLibrary.h"

#include "library/ActivationManager.h"
#include "library/FolderMonitor.h"
#include "library/LibraryMover.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WorkPools.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr auto kRescanDelay = 1500ms;
// How long an active file gone from its folder keeps its activation, waiting to be back at its path.
constexpr auto kReturnGrace = 60s;

// Which directory the root is, and whether a file system is mounted on it. An inode number alone may be
// handed to the next directory made once this one is deleted; the generation number (ext4, tmpfs, XFS,
// Btrfs) or the birth time tells the new one from the old.
void identify(const QString& folder, FolderLibrary::Scan& scan)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat info { };
    if (::fstat(descriptor, &info) == 0) {
        scan.rootIdentity = { quint64(info.st_dev), quint64(info.st_ino), 0 };
        // The kernel writes an int whatever the request's declared size says.
        long generation = 0;
        struct statx details { };
        const bool described = ::statx(descriptor, "", AT_EMPTY_PATH, STATX_BTIME, &details) == 0;
        if (::ioctl(descriptor, FS_IOC_GETVERSION, &generation) == 0)
            scan.rootIdentity[2] = quint64(quint32(generation)) + 1;
        else if (described && (details.stx_mask & STATX_BTIME))
            scan.rootIdentity[2] = quint64(details.stx_btime.tv_sec) * 1'000'000'000 + details.stx_btime.tv_nsec;
        // Older kernels do not say which inodes are mount roots: a root on another device than its parent is
        // one (a bind mount of the same file system then goes unseen).
        struct stat parent { };
        if (described && (details.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
            scan.rootIsMountPoint = (details.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
        else if (::fstatat(descriptor, "..", &parent, 0) == 0)
            scan.rootIsMountPoint = parent.st_dev != info.st_dev;
    }
    ::close(descriptor);
}

// The folder deleted and made again at its path (`rm -rf W && mkdir W`): another directory, on the file system
// of the one listed, and neither of them a mount point. Its files are gone for good. A disk unmounted from the
// folder also leaves another directory, but the one listed was the disk's root; one mounted over it is a mount
// point; one unmounted from a parent takes the folder with it, or leaves one on another file system. A root
// whose identity is unknown is never taken for one remade.
bool remadeInPlace(const FolderLibrary::Root& recorded, const FolderLibrary::Scan& scan)
{
    const bool known = scan.rootIdentity != std::array<quint64, 3> {};
    return known && !recorded.isMountPoint && !scan.rootIsMountPoint && scan.rootIdentity[0] == recorded.identity[0]
        && scan.rootIdentity != recorded.identity;
}

} // namespace

FolderLibrary::Scan FolderLibrary::rootOf(const QString& path)
{
    Scan scan;
    const QString root = QDir::cleanPath(path);
    if (!QFileInfo(root).isDir())
        return scan;
    DIR* stream = ::opendir(QFile::encodeName(root).constData());
    if (!stream)
        return scan;
    ::closedir(stream);
    scan.rootListed = true;
    scan.rootEmpty = QDir(root).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    identify(root, scan);
    return scan;
}

FolderLibrary::Scan FolderLibrary::scanSync(const QString& path)
{
    Scan scan = rootOf(path);
    if (!scan.rootListed)
        return scan;
    const QString root = QDir::cleanPath(path);
    QStringList pending { root };
    while (!pending.isEmpty()) {
        const QString folder = pending.takeLast();
        // A folder that lists nothing because it cannot be read must not pass for an empty one: its files
        // would count as deleted.
        DIR* stream = ::opendir(QFile::encodeName(folder).constData());
        if (!stream) {
            if (folder == root)
                return Scan {};
            scan.unlisted.append(folder);
            continue;
        }
        ::closedir(stream);
        // Without QDir::Hidden, hidden files and folders are neither listed nor entered.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            const QString entryPath = folder + QLatin1Char('/') + entry.fileName();
            if (entry.isDir()) {
                // A linked folder may lead anywhere, up to a loop; it is not entered.
                if (!entry.isSymLink())
                    pending.append(entryPath);
                continue;
            }
            // Only files count: a folder named "x.otf" is not a font. The extensions are the mover's, so
            // whatever it moves into the managed library shows there.
            if (entry.isFile() && LibraryMover::hasFontExtension(entry.fileName()))
                scan.files.append(entryPath);
        }
    }
    const auto plainOrder = [](const QString& a, const QString& b) {
        const int order = Text::plainCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    };
    std::sort(scan.files.begin(), scan.files.end(), plainOrder);
    std::sort(scan.unlisted.begin(), scan.unlisted.end(), plainOrder);
    return scan;
}

QCoro::Task<FolderLibrary::Scan> FolderLibrary::scan(QString path)
{
    // The future is a named local, never awaited in place: see platform/Guarded.h.
    QFuture<Scan> walk = QtConcurrent::run(&WorkPools::utility(), [path] { return scanSync(path); });
    co_return co_await walk;
}

void FolderLibrary::setScanner(Scanner scanner)
{
    m_scanner = std::move(scanner);
}

QCoro::Task<QList<FolderLibrary::Scan>> FolderLibrary::walkAll(QStringList paths) const
{
    QFuture<QList<Scan>> walk = QtConcurrent::run(&WorkPools::utility(), [scanner = m_scanner, paths] {
        QList<Scan> scans;
        scans.reserve(paths.size());
        for (const QString& path : paths)
            scans.append(scanner ? scanner(path) : scanSync(path));
        return scans;
    });
    co_return co_await walk;
}

QCoro::Task<FolderLibrary::Scan> FolderLibrary::walk(QString path) const
{
    if (!m_scanner)
        co_return co_await scan(path);
    QFuture<Scan> walk
        = QtConcurrent::run(&WorkPools::utility(), [scanner = m_scanner, path] { return scanner(path); });
    co_return co_await walk;
}

std::optional<QStringList> FolderLibrary::listAfter(const Scan& scan, const WatchedFolder& folder) const
{
    const QStringList before = m_files.value(folder.id);
    // A root that cannot be listed is unavailable, like a missing one. A root that was a mount point and
    // no longer is, is the directory its disk was mounted on, unless it holds fonts: then the folder has
    // returned as a plain one (its record follows). An empty root is a mount point without its disk unless
    // it is the very directory whose files were listed (an unmounted volume leaves the directory it was
    // mounted on in its place), which was emptied, or the folder made again in place; when no root was
    // recorded, it was emptied unless it had files a moment ago.
    if (!scan.rootListed)
        return std::nullopt;
    const auto recorded = m_roots.constFind(Text::nfc(folder.id));
    if (recorded != m_roots.cend()) {
        if (recorded->isMountPoint && !scan.rootIsMountPoint && scan.files.isEmpty())
            return std::nullopt;
        if (scan.rootEmpty && recorded->identity != scan.rootIdentity && !remadeInPlace(*recorded, scan))
            return std::nullopt;
    } else if (scan.rootEmpty && !before.isEmpty()) {
        return std::nullopt;
    }
    if (scan.unlisted.isEmpty())
        return scan.files;
    // The earlier entries under a subfolder that cannot be listed stay, with their activations.
    QStringList files = scan.files;
    const QSet<QString> found(scan.files.begin(), scan.files.end());
    for (const QString& path : before) {
        if (found.contains(path))
            continue;
        for (const QString& unlisted : scan.unlisted) {
            if (path.startsWith(unlisted + QLatin1Char('/'))) {
                files.append(path);
                break;
            }
        }
    }
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int order = Text::plainCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return files;
}

QCoro::Task<> FolderLibrary::rescanAll()
{
    QPointer<FolderLibrary> self(this);
    if (m_rescanRunning) {
        // One more round of the running rescan covers this request; wait for the end of it.
        m_rescanAgain = true;
        while (self && m_rescanRunning)
            co_await qCoro(this, &FolderLibrary::isScanningChanged);
        co_return;
    }
    m_rescanRunning = true;
    setIsScanning(true);
    do {
        m_rescanAgain = false;
        co_await rescanPass();
        if (!self)
            co_return;
    } while (m_rescanAgain);
    m_rescanRunning = false;
    setIsScanning(false);
}

QCoro::Task<> FolderLibrary::rescanPass()
{
    QPointer<FolderLibrary> self(this);
    QList<WatchedFolder> present;
    QHash<QString, Scan> away;
    for (const WatchedFolder& folder : std::as_const(m_folders)) {
        // A folder that is gone (a disconnected disk) keeps its list and registrations until it is back.
        if (QFileInfo(folder.path).isDir())
            present.append(folder);
        else
            away.insert(Text::nfc(folder.id), Scan {});
    }
    // Every folder in one walk off the main thread: thousands of folders cost one hop, not one each.
    QStringList paths;
    for (const WatchedFolder& folder : std::as_const(present))
        paths.append(folder.path);
    const QList<Scan> scans = co_await walkAll(paths);
    if (!self)
        co_return;
    // The activations of the whole pass go to the manager at once: it rewrites its whole file at each
    // change, which once per folder made start-up grow with the square of the number of folders.
    QStringList toActivate;
    QHash<QString, QString> folderOf; // file to activate -> its folder's id
    QList<std::pair<QString, QStringList>> listed; // folder id, its files
    // Folder id, the files new to a folder that had a list: a folder's first list (at start-up, once
    // added) brings nothing the user has not been told of.
    QList<std::pair<QString, QStringList>> arrived;
    QList<std::pair<QString, Scan>> accepted; // folder id, the walk whose list it took
    bool rootsChanged = false;
    for (qsizetype i = 0; i < present.size(); ++i) {
        const WatchedFolder& folder = present.at(i);
        if (!isListed(folder.id))
            continue;
        const std::optional<QStringList> files = listAfter(scans.at(i), folder);
        if (!files) {
            Scan root = scans.at(i);
            root.files.clear();
            root.unlisted.clear();
            away.insert(Text::nfc(folder.id), root);
            continue;
        }
        rootsChanged = recordRoot(folder.id, scans.at(i)) || rootsChanged;
        listed.append({ folder.id, *files });
        accepted.append({ folder.id, scans.at(i) });
        const bool listedBefore = m_files.contains(folder.id);
        const QStringList registered = co_await apply(*files, folder, false);
        if (!self)
            co_return;
        if (listedBefore && !registered.isEmpty())
            arrived.append({ folder.id, registered });
        if (folder.autoActivate) {
            for (const QString& path : registered) {
                toActivate.append(path);
                folderOf.insert(path, folder.id);
            }
        }
    }
    // Which folders are away is known now, before their files are looked at again; a folder removed
    // meanwhile is not among them.
    for (auto it = away.begin(); it != away.end();) {
        it = isListed(it.key()) ? std::next(it) : away.erase(it);
    }
    QStringList returned;
    for (auto it = m_away.cbegin(); it != m_away.cend(); ++it) {
        if (!away.contains(it.key())) {
            if (const std::optional<WatchedFolder> back = folder(it.key()))
                returned.append(back->path);
        }
    }
    setAway(away);
    if (!returned.isEmpty())
        emit foldersReturned(returned);
    refreshMonitoring();
    // Where the disk takes it, the directory each folder was listed from is saved for the next start,
    // which tells a disk away from a folder emptied by it. A failure is not told: the list itself is
    // unchanged, and the next start then judges an empty folder as it did before.
    if (rootsChanged)
        saveList(m_folders, false);
    // A folder removed meanwhile takes its files out of the batch.
    QStringList stillListed;
    for (const QString& path : std::as_const(toActivate)) {
        if (isListed(folderOf.value(path)))
            stillListed.append(path);
    }
    if (!stillListed.isEmpty()) {
        co_await activateWholeFolder(stillListed);
        if (!self)
            co_return;
    }
    // A file deleted while its folder's list was not kept (the program closed) left its entry and its
    // dangling link behind: the folder is there, the file is not, and no list will ever remove it.
    const QStringList gone = goneActiveFiles(accepted);
    if (!gone.isEmpty()) {
        co_await m_activation->deactivate(gone);
        if (!self)
            co_return;
    }
    // A font replaced in place (another family, an update) keeps its path, so no listing tells of it:
    // every file whose size, time or inode changed is read again for this process, active or not (which
    // re-syncs its records), and an active one's link is made again, or the other programs go on listing
    // what they cached of the old file.
    QStringList rescanned;
    for (const auto& [id, files] : std::as_const(listed)) {
        if (isListed(id))
            rescanned.append(files);
    }
    if (!rescanned.isEmpty()) {
        // A file that no longer reads is said where its face is shown, not here.
        co_await m_previews->renewChangedFiles(rescanned);
        if (!self)
            co_return;
        co_await m_activation->renewChanged(rescanned);
        if (!self)
            co_return;
    }
    // Files that arrive later are told as those of a folder being added: the ones that cannot be read.
    for (const std::pair<QString, QStringList>& files : std::as_const(arrived)) {
        const int unreadable = co_await countUnreadable(files.second);
        if (!self)
            co_return;
        const std::optional<WatchedFolder> arrivedIn = folder(files.first);
        if (arrivedIn && unreadable > 0)
            emit unreadableFilesFound(displayName(*arrivedIn), unreadable);
    }
}

QCoro::Task<QStringList> FolderLibrary::apply(QStringList newFiles, WatchedFolder folder, bool activate)
{
    QPointer<FolderLibrary> self(this);
    // The first list stored for a folder counts as a change even when it is empty; an empty list stored
    // before does not.
    const bool firstList = !m_files.contains(folder.id);
    const QStringList oldFiles = m_files.value(folder.id);
    const QSet<QString> oldSet(oldFiles.begin(), oldFiles.end());
    const QSet<QString> newSet(newFiles.begin(), newFiles.end());

    QStringList toRegister;
    QSet<QString> taken; // a list of 100,000 files must not be searched once per file
    for (const QString& path : std::as_const(newFiles)) {
        if (!oldSet.contains(path) && !m_previewRegistered.contains(path) && !taken.contains(path)) {
            toRegister.append(path);
            taken.insert(path);
        }
    }
    QStringList removed;
    for (const QString& path : oldFiles) {
        if (!newSet.contains(path))
            removed.append(path);
    }

    // Back within its minute: the activation it kept is its own again (its link is renewed by the rescan).
    if (!m_departed.isEmpty()) {
        for (const QString& path : std::as_const(newFiles))
            m_departed.remove(path);
    }
    if (!removed.isEmpty()) {
        holdDeparted(removed);
        co_await unregisterPreview(removed);
        if (!self)
            co_return {};
    }
    if (!toRegister.isEmpty()) {
        // Errors are not examined: previewRegistered follows the request, not the outcome.
        co_await m_previews->registerFiles(toRegister);
        if (!self)
            co_return {};
        for (const QString& path : std::as_const(toRegister))
            m_previewRegistered.insert(path);
        if (folder.autoActivate && activate) {
            co_await activateWholeFolder(toRegister);
            if (!self)
                co_return {};
        }
    }

    // The folder was removed while this ran: leave neither a list nor registrations behind.
    if (!isListed(folder.id)) {
        if (!toRegister.isEmpty()) {
            if (folder.autoActivate && activate)
                co_await m_activation->deactivate(toRegister);
            if (self)
                co_await unregisterPreview(toRegister);
        }
        co_return {};
    }

    m_files.insert(folder.id, newFiles);
    emit filesChanged();
    if (!toRegister.isEmpty() || !removed.isEmpty() || firstList)
        bumpRevision();
    co_return toRegister;
}

void FolderLibrary::holdDeparted(const QStringList& paths)
{
    const QSet<QString> active = m_activation->activePaths();
    const qint64 due = m_scheduler->nowMs() + std::chrono::milliseconds(kReturnGrace).count();
    for (const QString& path : paths) {
        if (active.contains(path) && !m_departed.contains(path))
            m_departed.insert(path, due);
    }
    // Every entry ends later than those before it: the pending drop is due first.
    if (!m_departed.isEmpty() && !m_departedDrop.isPending())
        m_departedDrop.trigger(kReturnGrace, [this] { dropDeparted(); });
}

void FolderLibrary::dropDeparted()
{
    const qint64 now = m_scheduler->nowMs();
    QSet<QString> listedFiles;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        listedFiles.unite(QSet<QString>(it.value().begin(), it.value().end()));
    QStringList gone;
    qint64 next = std::numeric_limits<qint64>::max();
    for (auto it = m_departed.begin(); it != m_departed.end();) {
        if (it.value() > now) {
            next = std::min(next, it.value());
            ++it;
            continue;
        }
        if (!listedFiles.contains(it.key()))
            gone.append(it.key());
        it = m_departed.erase(it);
    }
    if (!m_departed.isEmpty())
        m_departedDrop.trigger(std::chrono::milliseconds(next - now), [this] { dropDeparted(); });
    if (gone.isEmpty())
        return;
    std::sort(gone.begin(), gone.end());
    // The manager says what it could not withdraw; a file it kept is found gone again at the next rescan.
    m_activation->deactivate(gone);
}

QStringList FolderLibrary::goneActiveFiles(const QList<std::pair<QString, Scan>>& accepted) const
{
    QHash<QString, const Scan*> scanOf; // NFC id -> its walk
    for (const auto& [id, scan] : accepted) {
        if (isListed(id))
            scanOf.insert(Text::nfc(id), &scan);
    }
    if (scanOf.isEmpty())
        return {};
    QSet<QString> listedFiles;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        listedFiles.unite(QSet<QString>(it.value().begin(), it.value().end()));
    QStringList gone;
    const QSet<QString> active = m_activation->activePaths();
    for (const QString& path : active) {
        // Nearly every active file is listed: only the others are looked at, and only on disk when they
        // lie in a folder whose walk went through.
        if (listedFiles.contains(path) || m_departed.contains(path))
            continue;
        const std::optional<WatchedFolder> owner = folderContaining(path);
        const Scan* scan = owner ? scanOf.value(Text::nfc(owner->id)) : nullptr;
        if (!scan)
            continue;
        const bool unlisted = std::any_of(scan->unlisted.begin(), scan->unlisted.end(),
            [&path](const QString& folder) { return path.startsWith(Paths::folderPrefix(folder)); });
        struct stat info { };
        if (!unlisted && ::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT)
            gone.append(path);
    }
    std::sort(gone.begin(), gone.end());
    return gone;
}

QCoro::Task<> FolderLibrary::unregisterPreview(QStringList paths)
{
    QStringList kept;
    for (const QString& path : std::as_const(paths)) {
        if (m_previewRegistered.contains(path))
            kept.append(path);
    }
    if (kept.isEmpty())
        co_return;
    QPointer<FolderLibrary> self(this);
    co_await m_previews->unregisterFiles(kept);
    if (!self)
        co_return;
    for (const QString& path : std::as_const(kept))
        m_previewRegistered.remove(path);
}

void FolderLibrary::setActivationFilter(ActivationFilter filter)
{
    m_activationFilter = std::move(filter);
}

QCoro::Task<int> FolderLibrary::activateWholeFolder(QStringList files)
{
    const qsizetype asked = files.size();
    if (m_activationFilter && !files.isEmpty()) {
        QPointer<FolderLibrary> self(this);
        // A copy: the filter may be replaced while it runs.
        const ActivationFilter filter = m_activationFilter;
        QCoro::Task<QStringList> filtering = filter(files);
        files = co_await filtering;
        if (!self)
            co_return 0;
    }
    if (!files.isEmpty())
        co_await m_activation->activate(files);
    co_return int(asked - files.size());
}

void FolderLibrary::startMonitoring()
{
    m_monitoring = true;
    m_monitor->start({});
    refreshMonitoring();
}

void FolderLibrary::refreshMonitoring()
{
    if (!m_monitoring || !m_monitor)
        return;
    QStringList existing;
    QStringList lookouts;
    for (const WatchedFolder& folder : std::as_const(m_folders)) {
        if (QFileInfo(folder.path).isDir() && !isAway(folder.id)) {
            existing.append(folder.path);
            continue;
        }
        // Its return shows in its nearest parent there is (a folder renamed back, made again, given back
        // its permissions) or in the mount table; and in its own listing while it can be listed (the
        // directory a disk left), where fonts put in bring it back as a plain folder.
        const QString parent = Paths::nearestExistingParent(folder.path);
        if (!lookouts.contains(parent))
            lookouts.append(parent);
        if (m_away.value(Text::nfc(folder.id)).rootListed && !lookouts.contains(folder.path))
            lookouts.append(folder.path);
    }
    // A folder back from away, or one that went and came back between two reports (its watch went with it,
    // or stayed on the deleted directory while a file in it was held open), is watched anew.
    const bool allWatched = std::all_of(existing.begin(), existing.end(),
        [this](const QString& folder) { return m_monitor->watchesCurrentDirectory(folder); });
    if (existing != m_monitor->folders() || !allWatched)
        m_monitor->start(existing);
    m_monitor->setLookouts(lookouts);
}

bool FolderLibrary::recordRoot(const QString& id, const Scan& scan)
{
    if (scan.rootIdentity == std::array<quint64, 3> {})
        return false;
    const Root root { scan.rootIdentity, scan.rootIsMountPoint };
    const QString key = Text::nfc(id);
    if (m_roots.value(key) == root)
        return false;
    m_roots.insert(key, root);
    return true;
}

void FolderLibrary::setAway(QHash<QString, Scan> away)
{
    if (away == m_away)
        return;
    const bool sameFolders
        = QSet<QString>(m_away.keyBegin(), m_away.keyEnd()) == QSet<QString>(away.keyBegin(), away.keyEnd());
    m_away = std::move(away);
    if (!sameFolders)
        emit awayChanged();
}

QCoro::Task<> FolderLibrary::checkAwayFolders()
{
    if (m_away.isEmpty())
        co_return;
    QPointer<FolderLibrary> self(this);
    QStringList ids;
    QStringList paths;
    QList<bool> wereMountPoints;
    for (auto it = m_away.cbegin(); it != m_away.cend(); ++it) {
        if (const std::optional<WatchedFolder> away = folder(it.key())) {
            ids.append(it.key());
            paths.append(away->path);
            wereMountPoints.append(m_roots.value(it.key()).isMountPoint);
        }
    }
    // A folder on a disk that does not answer must not hold the main thread.
    QFuture<QList<Scan>> looking = QtConcurrent::run(&WorkPools::utility(), [paths, wereMountPoints] {
        QList<Scan> roots;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            Scan root = rootOf(paths.at(i));
            // Only fonts tell the directory a disk left from the folder returned as a plain one (see
            // listAfter): that directory alone is walked, never a disk.
            if (wereMountPoints.at(i) && root.rootListed && !root.rootIsMountPoint)
                root.files = scanSync(paths.at(i)).files;
            roots.append(root);
        }
        return roots;
    });
    const QList<Scan> roots = co_await looking;
    if (!self)
        co_return;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto away = m_away.constFind(ids.at(i));
        if (away != m_away.cend() && *away != roots.at(i)) {
            scheduleRescan();
            co_return;
        }
    }
    // Nothing is back, but a lookout may have gone or a nearer parent appeared.
    refreshMonitoring();
}

bool FolderLibrary::isMonitoring() const
{
    return m_monitor && m_monitor->isRunning();
}

QStringList FolderLibrary::monitoredFolders() const
{
    return m_monitor ? m_monitor->folders() : QStringList();
}

void FolderLibrary::scheduleRescan()
{
    m_rescanDebounce.trigger(kRescanDelay, [this] { rescanAll(); });
}
