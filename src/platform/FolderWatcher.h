#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QSocketNotifier;

// Watches folders through inotify for changes of their listing and of the files in them. Qt's own watch
// reports only listing changes, so a font rewritten in place (`cp new.ttf old.ttf`, `rsync --inplace`,
// a sync tool) kept its folder quiet; here a file written and closed, or renamed into place, counts too.
// Subfolders are not watched implicitly: callers add each folder they want.
//
// Events are read in batches as the kernel queues them and each folder is reported once per batch, so a
// sync that rewrites thousands of files costs the caller a handful of reports, which it coalesces on
// its own clock. When the kernel's queue overflowed, every watched folder is reported.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    explicit FolderWatcher(QObject* parent = nullptr);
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

signals:
    // A folder's listing changed, a file in it was written or renamed into place, or the folder itself
    // went (it then leaves directories()).
    void folderChanged(const QString& folder);

private:
    void readEvents();
    void forget(int watch);

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    // One watch may serve several paths of one folder (a folder reached through a link).
    QHash<int, QStringList> m_foldersOf;
    QHash<QString, int> m_watchOf;
};
