// Finding the font files of the watched folders, keeping the lists current with the file system, and
// registering the files for this process (and activating them where asked).
#include "library/FolderLibrary.h"

#include "library/ActivationManager.h"
#include "library/FolderMonitor.h"
#include "platform/Text.h"
#include "platform/WorkPools.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr auto kRescanDelay = 1500ms;

} // namespace

QStringList FolderLibrary::scanSync(const QString& path)
{
    const QString root = QDir::cleanPath(path);
    if (!QFileInfo(root).isDir())
        return {};
    QStringList found;
    QStringList pending { root };
    while (!pending.isEmpty()) {
        const QString folder = pending.takeLast();
        // Without QDir::Hidden, hidden files and folders are neither listed nor entered. An unreadable
        // folder lists nothing and the walk goes on.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            const QString entryPath = folder + QLatin1Char('/') + entry.fileName();
            if (entry.isDir()) {
                // A linked folder may lead anywhere, up to a loop; it is not entered.
                if (!entry.isSymLink())
                    pending.append(entryPath);
                continue;
            }
            // Only files count: a folder named "x.otf" is not a font.
            if (entry.isFile() && fontExtensions().contains(entry.suffix().toLower()))
                found.append(entryPath);
        }
    }
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        const int order = Text::plainCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return found;
}

QCoro::Task<QStringList> FolderLibrary::scan(QString path)
{
    // The future is a named local: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<QStringList> walk = QtConcurrent::run(&WorkPools::utility(), [path] { return scanSync(path); });
    co_return co_await walk;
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
    const QList<WatchedFolder> snapshot = m_folders;
    for (const WatchedFolder& folder : snapshot) {
        // A folder that is gone (a disconnected disk) keeps its list and registrations until it is back.
        if (!QFileInfo(folder.path).isDir())
            continue;
        const QStringList found = co_await scan(folder.path);
        if (!self)
            co_return;
        if (!isListed(folder.id))
            continue;
        co_await apply(found, folder);
        if (!self)
            co_return;
    }
}

QCoro::Task<> FolderLibrary::apply(QStringList newFiles, WatchedFolder folder)
{
    QPointer<FolderLibrary> self(this);
    // The first list stored for a folder counts as a change even when it is empty; an empty list stored
    // before does not.
    const bool firstList = !m_files.contains(folder.id);
    const QStringList oldFiles = m_files.value(folder.id);
    const QSet<QString> oldSet(oldFiles.begin(), oldFiles.end());
    const QSet<QString> newSet(newFiles.begin(), newFiles.end());

    QStringList toRegister;
    for (const QString& path : std::as_const(newFiles)) {
        if (!oldSet.contains(path) && !m_previewRegistered.contains(path) && !toRegister.contains(path))
            toRegister.append(path);
    }
    QStringList removed;
    for (const QString& path : oldFiles) {
        if (!newSet.contains(path))
            removed.append(path);
    }

    if (!removed.isEmpty()) {
        co_await m_activation->deactivate(removed);
        if (!self)
            co_return;
        co_await unregisterPreview(removed);
        if (!self)
            co_return;
    }
    if (!toRegister.isEmpty()) {
        // Errors are not examined: previewRegistered follows the request, not the outcome.
        co_await m_previews->registerFiles(toRegister);
        if (!self)
            co_return;
        for (const QString& path : std::as_const(toRegister))
            m_previewRegistered.insert(path);
        if (folder.autoActivate) {
            co_await m_activation->activate(toRegister);
            if (!self)
                co_return;
        }
    }

    // The folder was removed while this ran: leave neither a list nor registrations behind.
    if (!isListed(folder.id)) {
        if (!toRegister.isEmpty()) {
            if (folder.autoActivate)
                co_await m_activation->deactivate(toRegister);
            if (self)
                co_await unregisterPreview(toRegister);
        }
        co_return;
    }

    m_files.insert(folder.id, newFiles);
    emit filesChanged();
    if (!toRegister.isEmpty() || !removed.isEmpty() || firstList)
        bumpRevision();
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

void FolderLibrary::startMonitoring()
{
    QStringList existing;
    for (const WatchedFolder& folder : std::as_const(m_folders)) {
        if (QFileInfo(folder.path).isDir())
            existing.append(folder.path);
    }
    m_monitor->start(existing);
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
