#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>
#include <utility>

class QSocketNotifier;

// Watches folders through inotify for changes of their listing and of the files in them. Qt's own watch
// reports only listing changes, so a font rewritten in place (`cp new.ttf old.ttf`, `rsync --inplace`,
// a sync tool) kept its folder quiet; here a file written and closed, or renamed into place, counts too.
// Subfolders are not watched implicitly: callers add each folder they want.
//
// Events are read in batches as the kernel queues them and each folder is reported once per batch, so a
// sync that rewrites thousands of files costs the caller a handful of reports, which it coalesces on
// its own clock. When the kernel's queue overflowed, every watched folder is reported.
//
// A folder deleted while something still holds it open (a file in it open in any process) keeps its watch
// until the last holder lets go: the kernel says nothing of its deletion before. So each watch remembers
// which directory it was made on, and a caller that finds another one at the path (or none) drops the watch
// and makes it again.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    // What wakes the watch. A lookout waits for one folder to appear in a parent that may be a busy one
    // (the home folder): files written, deleted or renamed away there are no concern of it, and each would
    // cost a wake. Attribute changes stay (a folder given back its permissions), which writes never raise.
    // folderArrivals: only folders, or links that may lead to one, made, moved in or changed in attributes
    // (a program saving a file by writing a new one and renaming it into place makes and moves in files).
    enum class Events { everyChange, arrivals, folderArrivals };
    // Which directory a path is: device and inode.
    using Identity = std::pair<quint64, quint64>;

    explicit FolderWatcher(QObject* parent = nullptr, Events events = Events::everyChange);
    ~FolderWatcher() override;
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Folders that cannot be watched (missing, not a folder, the system's watch limit reached) are left
    // out of directories().
    void addPaths(const QStringList& folders);
    void addPath(const QString& folder) { addPaths({ folder }); }
    void removePaths(const QStringList& folders);
    void removePath(const QString& folder) { removePaths({ folder }); }
    QStringList directories() const { return m_watchOf.keys(); }
    // The directory the folder's watch was made on; nothing when the folder is not watched.
    std::optional<Identity> identity(const QString& folder) const;
    // Which directory the path is now; nothing when there is none. Any thread.
    static std::optional<Identity> identityOf(const QString& folder);

signals:
    // A folder's listing changed, a file in it was written or renamed into place, or the folder itself
    // went (it then leaves directories()).
    void folderChanged(const QString& folder);

private:
    void readEvents();
    void forget(int watch);

    uint32_t m_mask = 0;
    bool m_foldersOnly = false;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    // One watch may serve several paths of one folder (a folder reached through a link).
    QHash<int, QStringList> m_foldersOf;
    QHash<QString, int> m_watchOf;
    QHash<int, Identity> m_identityOf;
};
