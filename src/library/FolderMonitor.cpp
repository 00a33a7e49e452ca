/*
 * Keeps one watcher over the roots and every subfolder below them, and folds its events into at
 * most one changed() a second. Each start and each report lists the tree on a worker pool. The
 * watch is then reconciled on the main thread, and a lookout is put on the nearest existing parent
 * of each missing root. stop() bumps a generation, so a listing still running is dropped when it
 * returns. Lookouts run apart from this, on their own timer.
 */
#include "library/FolderMonitor.h"

#include "platform/FolderWatcher.h"
#include "platform/Guarded.h"
#include "platform/MountTableWatcher.h"
#include "platform/Paths.h"
#include "platform/WorkPools.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

using namespace std::chrono_literals;

namespace {

// Both the least gap between changed() reports and the delay of a lookout report.
constexpr auto kLatency = 1000ms;

} // namespace

FolderMonitor::FolderMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
{
}

FolderMonitor::~FolderMonitor()
{
    // Both timers capture this; cancelling them here keeps either from firing on a destroyed
    // object.
    stop();
    setLookouts({});
}

void FolderMonitor::start(const QStringList& folders)
{
    // Stopping first drops the old watcher, its pending report and any listing in flight.
    stop();
    if (folders.isEmpty())
        return;
    m_roots = folders;
    m_watcher = new FolderWatcher(this);
    connect(m_watcher, &FolderWatcher::folderChanged, this, &FolderMonitor::onEvent);
    m_watcher->addPaths(m_roots);
    refreshSubfolders();
}

void FolderMonitor::stop()
{
    ++m_generation;
    if (m_pending != 0)
        m_scheduler.cancel(m_pending);
    m_pending = 0;
    m_roots.clear();
    delete m_watcher;
    m_watcher = nullptr;
    delete m_rootLookout;
    m_rootLookout = nullptr;
    m_lookoutOfRoot.clear();
}

void FolderMonitor::setLookouts(const QStringList& folders)
{
    // The watcher is only read when the list is non-empty and unchanged, so a previous call built
    // it. If it holds fewer directories than the list, some could not be added, and calling again
    // with the same list rebuilds it.
    if (folders == m_lookouts && (folders.isEmpty() || m_lookoutWatcher->directories().size() == folders.size()))
        return;
    m_lookouts = folders;
    delete m_lookoutWatcher;
    m_lookoutWatcher = nullptr;
    delete m_mountTable;
    m_mountTable = nullptr;
    if (m_lookoutPending != 0)
        m_scheduler.cancel(m_lookoutPending);
    m_lookoutPending = 0;
    if (folders.isEmpty())
        return;
    m_lookoutWatcher = new FolderWatcher(this, FolderWatcher::Events::arrivals);
    connect(m_lookoutWatcher, &FolderWatcher::folderChanged, this, &FolderMonitor::onLookoutEvent);
    m_lookoutWatcher->addPaths(folders);
    m_mountTable = new MountTableWatcher(this);
    connect(m_mountTable, &MountTableWatcher::changed, this, &FolderMonitor::onLookoutEvent);
}

void FolderMonitor::onLookoutEvent()
{
    // A lookout may be a busy folder (the home folder): its changes cost one report a second at most.
    if (m_lookoutPending != 0)
        return;
    // Events at 0, 300 and 900 ms give one lookoutChanged() at 1000 ms; the next event after that
    // starts a new second.
    m_lookoutPending = m_scheduler.schedule(kLatency, [this] {
        m_lookoutPending = 0;
        emit lookoutChanged();
    });
}

QStringList FolderMonitor::watchedDirectories() const
{
    return m_watcher ? m_watcher->directories() : QStringList();
}

bool FolderMonitor::watchesCurrentDirectory(const QString& root) const
{
    const std::optional<FolderWatcher::Identity> watched = m_watcher ? m_watcher->identity(root) : std::nullopt;
    // False when the root is unwatched or nothing stands at its path, since identityOf() then has
    // no value.
    return watched && watched == FolderWatcher::identityOf(root);
}

void FolderMonitor::onEvent()
{
    if (m_pending != 0)
        return;
    // m_lastDelivery starts far below zero, so the first event is delivered at once without
    // overflowing this sum. With the last report at 5000 ms, an event at 5400 ms schedules
    // delivery at 6000 ms, and one at 7200 ms is delivered at once.
    const qint64 due = m_lastDelivery + kLatency.count();
    const qint64 now = m_scheduler.nowMs();
    if (now >= due) {
        deliver();
        return;
    }
    m_pending = m_scheduler.schedule(std::chrono::milliseconds(due - now), [this] {
        m_pending = 0;
        deliver();
    });
}

void FolderMonitor::deliver()
{
    m_lastDelivery = m_scheduler.nowMs();
    refreshSubfolders();
    emit changed();
}

// It is static and given the roots by value, so it runs off the main thread without reading
// members. A folder whose identity cannot be read is left out of the listing.
FolderMonitor::Listing FolderMonitor::list(const QStringList& roots)
{
    Listing listing;
    for (const QString& root : roots) {
        const std::optional<FolderWatcher::Identity> rootIdentity = FolderWatcher::identityOf(root);
        if (!rootIdentity) {
            listing.missingRoots.append(root);
            continue;
        }
        listing.folders.insert(root, *rootIdentity);
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString folder = it.next();
            if (it.fileInfo().isSymLink())
                continue;
            if (const std::optional<FolderWatcher::Identity> identity = FolderWatcher::identityOf(folder))
                listing.folders.insert(folder, *identity);
        }
    }
    return listing;
}

QCoro::Task<> FolderMonitor::refreshSubfolders()
{
    const quint64 generation = m_generation;
    // The job gets a copy of the roots, and the result and the failure are both checked against
    // the generation captured above.
    return Guarded::run(
        this, &WorkPools::utility(), [roots = m_roots] { return list(roots); },
        [this, generation](const Listing& listing) { watchSubfolders(generation, listing); },
        [this, generation](const Guarded::Failure& failure) {
            if (generation == m_generation)
                emit subfoldersUnwatched(failure.reason);
        });
}

void FolderMonitor::watchSubfolders(quint64 generation, const Listing& listing)
{
    if (generation != m_generation || !m_watcher)
        return;
    // A folder made again in place is another directory at the same path: its old watch goes, the new one
    // is made as for a new subfolder. So is a root that went (its watch with it) and stands there again.
    QStringList gone;
    for (const QString& folder : m_watcher->directories()) {
        const auto found = listing.folders.constFind(folder);
        if (found == listing.folders.cend() || m_watcher->identity(folder) != *found)
            gone.append(folder);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    // Read after the removals, so a recreated folder dropped above is added back with its new
    // identity.
    const QStringList watched = m_watcher->directories();
    const QSet<QString> current(watched.begin(), watched.end());
    QStringList added;
    for (auto it = listing.folders.cbegin(); it != listing.folders.cend(); ++it) {
        if (!current.contains(it.key()))
            added.append(it.key());
    }
    if (!added.isEmpty())
        m_watcher->addPaths(added);
    // Called even with no missing root, so the lookout is removed once every root is back.
    lookOutForRoots(listing.missingRoots);
}

void FolderMonitor::lookOutForRoots(const QStringList& missing)
{
    m_lookoutOfRoot = Paths::nearestExistingParents(missing);
    const QList<QString> nearest = m_lookoutOfRoot.values();
    const QSet<QString> parents(nearest.begin(), nearest.end());
    if (parents.isEmpty()) {
        delete m_rootLookout;
        m_rootLookout = nullptr;
        return;
    }
    if (!m_rootLookout) {
        m_rootLookout = new FolderWatcher(this, FolderWatcher::Events::folderArrivals);
        connect(m_rootLookout, &FolderWatcher::folderChanged, this, &FolderMonitor::onRootLookoutEvent);
    }
    const QStringList current = m_rootLookout->directories();
    QStringList stale;
    for (const QString& folder : current) {
        if (!parents.contains(folder))
            stale.append(folder);
    }
    m_rootLookout->removePaths(stale);
    m_rootLookout->addPaths(QStringList(parents.begin(), parents.end()));
    // Made between the listing and the lookout: nothing would tell of it.
    onRootLookoutEvent();
}

void FolderMonitor::onRootLookoutEvent()
{
    // The parent may be a busy folder: only a root back, or a nearer parent of one, is worth a report.
    for (auto it = m_lookoutOfRoot.cbegin(); it != m_lookoutOfRoot.cend(); ++it) {
        // Say root /a/b/c is missing and /a is its nearest parent: mkdir /a/b changes the nearest
        // parent, so a report and a relisting move the lookout to /a/b.
        if (FolderWatcher::identityOf(it.key()) || Paths::nearestExistingParent(it.key()) != it.value()) {
            // Going through onEvent() keeps this within the one-report-a-second limit, and its
            // delivery relists, which watches the root.
            onEvent();
            return;
        }
    }
}
