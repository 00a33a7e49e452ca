#include "library/FolderMonitor.h"

#include "platform/FolderWatcher.h"
#include "platform/Guarded.h"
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
    QStringList added;
    for (const QString& folder : subfolders) {
        if (!current.contains(folder))
            added.append(folder);
    }
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}
