#include "platform/FolderWatcher.h"

#include <QFile>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// Listing changes, the folder itself going, and a file written and closed or renamed into place. Not
// IN_MODIFY: it fires for every block a copy writes, where one close says the same once.
constexpr uint32_t kEveryChange = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB
    | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr auto kLookoutPause = std::chrono::milliseconds(1000);
// Entries made or moved in, and the watched folder itself going.
constexpr uint32_t kArrivals = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A link seen as an entry is made may lead to a folder; a file is no folder whatever it becomes.
bool isLinkIn(const QString& folder, const char* name)
{
    struct stat info { };
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    return ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

FolderWatcher::FolderWatcher(QObject* parent, Events events)
    : QObject(parent)
    , m_mask(events == Events::everyChange ? kEveryChange : kArrivals)
    , m_foldersOnly(events == Events::folderArrivals)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
}

FolderWatcher::~FolderWatcher()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderWatcher::addPaths(const QStringList& folders)
{
    if (m_fd < 0)
        return;
    for (const QString& folder : folders) {
        if (folder.isEmpty() || m_watchOf.contains(folder))
            continue;
        const int watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), m_mask);
        if (watch < 0)
            continue;
        m_watchOf.insert(folder, watch);
        m_foldersOf[watch].append(folder);
        // Looked at after the watch: a folder replaced in between shows as another one at the next look.
        if (!m_identityOf.contains(watch))
            m_identityOf.insert(watch, identityOf(folder).value_or(Identity {}));
    }
}

void FolderWatcher::removePaths(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const auto found = m_watchOf.constFind(folder);
        if (found == m_watchOf.cend())
            continue;
        const int watch = *found;
        m_watchOf.erase(found);
        QStringList& paths = m_foldersOf[watch];
        paths.removeAll(folder);
        if (paths.isEmpty()) {
            m_foldersOf.remove(watch);
            m_identityOf.remove(watch);
            ::inotify_rm_watch(m_fd, watch);
        }
    }
}

std::optional<FolderWatcher::Identity> FolderWatcher::identity(const QString& folder) const
{
    const auto found = m_watchOf.constFind(folder);
    if (found == m_watchOf.cend())
        return std::nullopt;
    return m_identityOf.value(*found);
}

std::optional<FolderWatcher::Identity> FolderWatcher::identityOf(const QString& folder)
{
    struct stat info { };
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return Identity { quint64(info.st_dev), quint64(info.st_ino) };
}

void FolderWatcher::forget(int watch)
{
    m_identityOf.remove(watch);
    for (const QString& folder : m_foldersOf.take(watch))
        m_watchOf.remove(folder);
}

void FolderWatcher::readEvents()
{
    // Everything queued now, then one report per folder.
    QSet<int> changed;
    QSet<int> gone;
    bool overflowed = false;
    alignas(struct inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(struct inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(struct inotify_event)) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            if (!m_foldersOf.contains(event->wd))
                continue;
            if (m_foldersOnly && event->len > 0 && !(event->mask & IN_ISDIR)
                && !isLinkIn(m_foldersOf.value(event->wd).constFirst(), event->name))
                continue;
            changed.insert(event->wd);
            // A folder that went or moved away is no longer the one at its path, as with Qt's own watch:
            // the caller adds the path again when a folder stands there once more.
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
                gone.insert(event->wd);
        }
    }
    if (overflowed) {
        const QList<int> all = m_foldersOf.keys();
        changed.unite(QSet<int>(all.begin(), all.end()));
    }
    QStringList folders;
    for (const int watch : std::as_const(changed))
        folders += m_foldersOf.value(watch);
    for (const int watch : std::as_const(gone)) {
        ::inotify_rm_watch(m_fd, watch);
        forget(watch);
    }
    // A lookout's parent may be written to thousands of times a second, and each wake of the event loop
    // costs far more than the events it reads: it reads at most once a second, the kernel keeping (or, past
    // its queue, summing up as an overflow) what comes meanwhile.
    if (m_mask == kArrivals && m_notifier) {
        m_notifier->setEnabled(false);
        QTimer::singleShot(kLookoutPause, this, [this] { m_notifier->setEnabled(true); });
    }
    // A receiver may stop the watch.
    const QPointer<FolderWatcher> self(this);
    for (const QString& folder : std::as_const(folders)) {
        emit folderChanged(folder);
        if (!self)
            return;
    }
}
