#include "library/FolderMonitor.h"

#include "platform/FolderWatcher.h"
#include "platform/Guarded.h"
#include "platform/MountTableWatcher.h"
#include "platform/WorkPools.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

using namespace std::chrono_literals;

namespace {

constexpr auto kLatency = 1000ms;

QStringList subfoldersOf(const QStringList& roots)
{
    QStringList found;
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString folder = it.next();
            if (!it.fileInfo().isSymLink())
                found.append(folder);
        }
    }
    return found;
}

} // namespace

FolderMonitor::FolderMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
{
}

FolderMonitor::~FolderMonitor()
{
    stop();
    setLookouts({});
}

void FolderMonitor::start(const QStringList& folders)
{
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
}

void FolderMonitor::setLookouts(const QStringList& folders)
{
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
    m_lookoutWatcher = new FolderWatcher(this);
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
    m_lookoutPending = m_scheduler.schedule(kLatency, [this] {
        m_lookoutPending = 0;
        emit lookoutChanged();
    });
}

QStringList FolderMonitor::watchedDirectories() const
{
    return m_watcher ? m_watcher->directories() : QStringList();
}

void FolderMonitor::onEvent()
{
    if (m_pending != 0)
        return;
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

QCoro::Task<> FolderMonitor::refreshSubfolders()
{
    const quint64 generation = m_generation;
    return Guarded::run(
        this, &WorkPools::utility(), [roots = m_roots] { return subfoldersOf(roots); },
        [this, generation](const QStringList& subfolders) { watchSubfolders(generation, subfolders); },
        [this, generation](const Guarded::Failure& failure) {
            if (generation == m_generation)
                emit subfoldersUnwatched(failure.reason);
        });
}

void FolderMonitor::watchSubfolders(quint64 generation, const QStringList& subfolders)
{
    if (generation != m_generation || !m_watcher)
        return;
    const QSet<QString> wanted
        = QSet<QString>(subfolders.begin(), subfolders.end()) + QSet<QString>(m_roots.begin(), m_roots.end());
    const QStringList watched = m_watcher->directories();
    const QSet<QString> current(watched.begin(), watched.end());
    QStringList gone;
    for (const QString& folder : watched) {
        if (!wanted.contains(folder))
            gone.append(folder);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    // A root that went (its watch with it) and stands there again is watched anew, as a new subfolder is.
    QStringList added;
    for (const QString& folder : m_roots + subfolders) {
        if (!current.contains(folder))
            added.append(folder);
    }
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}
