#include "platform/RegisteredFontsNotifier.h"

#include "platform/FolderWatcher.h"
#include "platform/FontCacheQueue.h"
#include "platform/FontConfig.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

bool isInsideOrEqual(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Every folder fontconfig scans (the system's, /usr/local's, the user's), as the program's configuration
// lists them. The configuration is not rebuilt for this: the main thread asks, and must not wait.
QStringList fontconfigFolders()
{
    return FontConfig::folders();
}

} // namespace

RegisteredFontsNotifier& RegisteredFontsNotifier::instance()
{
    // Never destroyed: registries may announce changes until the very end of the process.
    static auto* notifier = new RegisteredFontsNotifier;
    return *notifier;
}

void RegisteredFontsNotifier::notifyChanged()
{
    // Our own batch may have created the user font folder; watch it from now on.
    if (isWatching())
        rewatch();
    emit registeredFontsChanged();
}

RegisteredFontsNotifier::Listing RegisteredFontsNotifier::listFolders()
{
    Listing listing;
    const Wanted wanted = wantedFolders();
    for (const QString& folder : wanted.folders)
        listing.entries.insert(folder, entriesOf(folder));
    listing.missing = wanted.missing;
    return listing;
}

void RegisteredFontsNotifier::startWatching(Scheduler& scheduler, std::optional<Listing> listing)
{
    stopWatching();
    m_scheduler = &scheduler;
    // A cache writer killed at its time limit is tried again later, on this scheduler; what a retried one
    // wrote nobody waited for: it is announced. The folders that keep changing settle on this scheduler's
    // clock. The hooks reach the main thread from the writers' own.
    QPointer<RegisteredFontsNotifier> self(this);
    const auto onMainThread = [self](std::function<void()> action) {
        if (self && QThread::currentThread() == self->thread())
            action();
        else
            QMetaObject::invokeMethod(self.data(), std::move(action), Qt::QueuedConnection);
    };
    Scheduler* clock = &scheduler;
    FontCacheQueue::setHooks({
        .retry =
            [self, onMainThread](std::chrono::milliseconds delay) {
                onMainThread([self, delay] {
                    if (!self || !self->m_scheduler)
                        return;
                    if (self->m_retry != 0)
                        self->m_scheduler->cancel(self->m_retry);
                    self->m_retry = self->m_scheduler->schedule(delay, [self] {
                        if (self)
                            self->m_retry = 0;
                        FontCacheQueue::retryDeferred();
                    });
                });
            },
        .retried =
            [self, onMainThread] {
                onMainThread([self] {
                    if (self && self->isWatching())
                        emit self->registeredFontsChanged();
                });
            },
        .now = [clock] { return clock->nowMs(); },
        .settle =
            [self, onMainThread](qint64 dueMs) {
                onMainThread([self, dueMs] {
                    if (self)
                        self->releaseSettledAt(dueMs);
                });
            },
    });
    m_watcher = new FolderWatcher(this);
    connect(m_watcher, &FolderWatcher::folderChanged, this, &RegisteredFontsNotifier::folderChanged);
    // A lookout is often the home folder, where files are written all the time: only folders made there
    // wake it.
    m_lookoutWatcher = new FolderWatcher(this, FolderWatcher::Events::folderArrivals);
    connect(m_lookoutWatcher, &FolderWatcher::folderChanged, this, &RegisteredFontsNotifier::lookoutChanged);
    if (!listing) {
        rewatch();
        return;
    }
    if (!listing->entries.isEmpty())
        m_watcher->addPaths(listing->entries.keys());
    m_entries = std::move(listing->entries);
    lookOut(listing->missing);
}

void RegisteredFontsNotifier::stopWatching()
{
    if (m_scheduler)
        FontCacheQueue::setHooks({});
    if (m_scheduler && m_pending != 0)
        m_scheduler->cancel(m_pending);
    if (m_scheduler && m_retry != 0)
        m_scheduler->cancel(m_retry);
    if (m_scheduler && m_settle != 0)
        m_scheduler->cancel(m_settle);
    m_pending = 0;
    m_retry = 0;
    m_settle = 0;
    m_scheduler = nullptr;
    m_dirty.clear();
    m_lookedOut = false;
    m_entries.clear();
    m_lookoutOf.clear();
    delete m_watcher;
    m_watcher = nullptr;
    delete m_lookoutWatcher;
    m_lookoutWatcher = nullptr;
}

QStringList RegisteredFontsNotifier::watchedFolders() const
{
    return m_watcher ? m_watcher->directories() : QStringList();
}

QStringList RegisteredFontsNotifier::entriesOf(const QString& folder)
{
    const QString links = QDir::cleanPath(Paths::activationLinkFolder());
    QStringList names;
    const QFileInfoList infos
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        // Size and times too: a font copied over another of the same name is a change, and so is one
        // rewritten in place keeping its size and modification time (the status-change time follows).
        if (!isInsideOrEqual(QDir::cleanPath(info.filePath()), links))
            names.append(info.fileName() + QLatin1Char('\t') + QString::number(info.size()) + QLatin1Char('\t')
                + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('\t')
                + QString::number(info.metadataChangeTime().toMSecsSinceEpoch()));
    }
    return names;
}

RegisteredFontsNotifier::Wanted RegisteredFontsNotifier::wantedFolders()
{
    const QString links = QDir::cleanPath(Paths::activationLinkFolder());
    Wanted wanted;
    // The folders left out of fontconfig's reading too: the change that gives one back must be seen. The
    // configuration is built before the folders it names are asked for.
    QStringList roots = QStringList { Paths::userFontsFolder(), Paths::legacyUserFontsFolder() };
    roots += fontconfigFolders();
    roots += FontConfig::namedFolders() + FontConfig::leftOutFolders();
    for (const QString& root : std::as_const(roots)) {
        const QString clean = QDir::cleanPath(root);
        if (wanted.folders.contains(clean) || wanted.missing.contains(clean) || isInsideOrEqual(clean, links))
            continue;
        if (!QFileInfo(clean).isDir()) {
            wanted.missing.append(clean);
            continue;
        }
        wanted.folders.insert(clean);
        // fontconfig reads its folders recursively, so we watch them so too.
        QDirIterator it(clean, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString folder = QDir::cleanPath(it.next());
            if (!isInsideOrEqual(folder, links) && !it.fileInfo().isSymLink())
                wanted.folders.insert(folder);
        }
    }
    return wanted;
}

QStringList RegisteredFontsNotifier::rewatch()
{
    if (!m_watcher)
        return {};
    const Wanted wanted = wantedFolders();
    const QStringList current = m_watcher->directories();
    for (const QString& folder : current) {
        if (!wanted.folders.contains(folder)) {
            m_watcher->removePath(folder);
            m_entries.remove(folder);
        }
    }
    QStringList added;
    for (const QString& folder : wanted.folders) {
        if (!current.contains(folder)) {
            m_watcher->addPath(folder);
            m_entries.insert(folder, entriesOf(folder));
            added.append(folder);
        }
    }
    lookOut(wanted.missing);
    return added;
}

void RegisteredFontsNotifier::lookOut(const QStringList& missing)
{
    m_lookoutOf = Paths::nearestExistingParents(missing);
    const QList<QString> nearest = m_lookoutOf.values();
    const QSet<QString> parents(nearest.begin(), nearest.end());
    const QStringList current = m_lookoutWatcher->directories();
    for (const QString& folder : current) {
        if (!parents.contains(folder))
            m_lookoutWatcher->removePath(folder);
    }
    for (const QString& folder : std::as_const(parents)) {
        if (!current.contains(folder))
            m_lookoutWatcher->addPath(folder);
    }
    // Made between the look and the watch: nothing would tell of it.
    if (lookoutsMoved())
        lookoutChanged();
}

bool RegisteredFontsNotifier::lookoutsMoved() const
{
    for (auto it = m_lookoutOf.cbegin(); it != m_lookoutOf.cend(); ++it) {
        if (QFileInfo(it.key()).isDir() || Paths::nearestExistingParent(it.key()) != it.value())
            return true;
    }
    return false;
}

void RegisteredFontsNotifier::folderChanged(const QString& folder)
{
    m_dirty.insert(folder);
    scheduleFlush();
}

void RegisteredFontsNotifier::lookoutChanged()
{
    m_lookedOut = true;
    scheduleFlush();
}

void RegisteredFontsNotifier::scheduleFlush()
{
    if (m_pending == 0 && m_scheduler)
        m_pending = m_scheduler->schedule(1000ms, [this] {
            m_pending = 0;
            flush();
        });
}

void RegisteredFontsNotifier::releaseSettledAt(qint64 dueMs)
{
    if (!m_scheduler || (m_settle != 0 && m_settleDueMs <= dueMs))
        return;
    if (m_settle != 0)
        m_scheduler->cancel(m_settle);
    m_settleDueMs = dueMs;
    m_settle
        = m_scheduler->schedule(std::chrono::milliseconds(std::max<qint64>(0, dueMs - m_scheduler->nowMs())), [this] {
              m_settle = 0;
              FontCacheQueue::releaseSettled();
          });
}

void RegisteredFontsNotifier::flush()
{
    QStringList changed;
    const QSet<QString> dirty = std::exchange(m_dirty, {});
    for (const QString& folder : dirty) {
        const QStringList now = QFileInfo(folder).isDir() ? entriesOf(folder) : QStringList();
        if (m_entries.value(folder) != now)
            changed.append(folder);
        m_entries.insert(folder, now);
    }
    // A lookout may be a busy folder (the home folder): the font folders are listed again only when one
    // that was missing, or a nearer parent of one, is there now. A folder that joins the watch may hold
    // fonts already.
    const bool lookedOut = std::exchange(m_lookedOut, false);
    QStringList added;
    if (!dirty.isEmpty() || (lookedOut && lookoutsMoved()))
        added = rewatch();
    if (changed.isEmpty() && added.isEmpty())
        return;
    // A font rewritten in place leaves its folder's time as it was: fontconfig's cache would go on
    // describing the file as it was. Its write waits for the folder to settle.
    FontConfig::noteChangedFiles(changed);
    emit registeredFontsChanged();
}
