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
    for (const QString& folder : wantedFolders())
        listing.entries.insert(folder, entriesOf(folder));
    return listing;
}

void RegisteredFontsNotifier::startWatching(Scheduler& scheduler, std::optional<Listing> listing)
{
    stopWatching();
    m_scheduler = &scheduler;
    // A cache writer killed at its time limit is tried again later, on this scheduler; what a retried one
    // wrote nobody waited for: it is announced. Both reach the main thread from the writers' own.
    QPointer<RegisteredFontsNotifier> self(this);
    FontCacheQueue::setHooks(
        [self](std::chrono::milliseconds delay) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, delay] {
                    if (!self || !self->m_scheduler)
                        return;
                    if (self->m_retry != 0)
                        self->m_scheduler->cancel(self->m_retry);
                    self->m_retry = self->m_scheduler->schedule(delay, [self] {
                        if (self)
                            self->m_retry = 0;
                        FontCacheQueue::retryDeferred();
                    });
                },
                Qt::QueuedConnection);
        },
        [self] {
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self && self->isWatching())
                        emit self->registeredFontsChanged();
                },
                Qt::QueuedConnection);
        });
    m_watcher = new FolderWatcher(this);
    connect(m_watcher, &FolderWatcher::folderChanged, this, &RegisteredFontsNotifier::folderChanged);
    if (!listing) {
        rewatch();
        return;
    }
    if (!listing->entries.isEmpty())
        m_watcher->addPaths(listing->entries.keys());
    m_entries = std::move(listing->entries);
}

void RegisteredFontsNotifier::stopWatching()
{
    if (m_scheduler)
        FontCacheQueue::setHooks({}, {});
    if (m_scheduler && m_pending != 0)
        m_scheduler->cancel(m_pending);
    if (m_scheduler && m_retry != 0)
        m_scheduler->cancel(m_retry);
    m_pending = 0;
    m_retry = 0;
    m_scheduler = nullptr;
    m_dirty.clear();
    m_entries.clear();
    delete m_watcher;
    m_watcher = nullptr;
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

QSet<QString> RegisteredFontsNotifier::wantedFolders()
{
    const QString links = QDir::cleanPath(Paths::activationLinkFolder());
    QSet<QString> wanted;
    // The folders left out of fontconfig's reading too: the change that gives one back must be seen.
    const QStringList roots = QStringList { Paths::userFontsFolder(), Paths::legacyUserFontsFolder() }
        + fontconfigFolders() + FontConfig::leftOutFolders();
    for (const QString& root : roots) {
        const QString clean = QDir::cleanPath(root);
        if (wanted.contains(clean) || isInsideOrEqual(clean, links) || !QFileInfo(clean).isDir())
            continue;
        wanted.insert(clean);
        // fontconfig reads its folders recursively, so we watch them so too.
        QDirIterator it(clean, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString folder = QDir::cleanPath(it.next());
            if (!isInsideOrEqual(folder, links) && !it.fileInfo().isSymLink())
                wanted.insert(folder);
        }
    }
    return wanted;
}

void RegisteredFontsNotifier::rewatch()
{
    if (!m_watcher)
        return;
    const QSet<QString> wanted = wantedFolders();
    const QStringList current = m_watcher->directories();
    for (const QString& folder : current) {
        if (!wanted.contains(folder)) {
            m_watcher->removePath(folder);
            m_entries.remove(folder);
        }
    }
    for (const QString& folder : wanted) {
        if (!current.contains(folder)) {
            m_watcher->addPath(folder);
            m_entries.insert(folder, entriesOf(folder));
        }
    }
}

void RegisteredFontsNotifier::folderChanged(const QString& folder)
{
    m_dirty.insert(folder);
    if (m_pending == 0 && m_scheduler)
        m_pending = m_scheduler->schedule(1000ms, [this] {
            m_pending = 0;
            flush();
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
    rewatch();
    if (changed.isEmpty())
        return;
    // A font rewritten in place leaves its folder's time as it was: fontconfig's cache would go on
    // describing the file as it was.
    FontConfig::noteChangedFiles(changed);
    emit registeredFontsChanged();
}
