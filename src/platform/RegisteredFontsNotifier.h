#pragma once

#include "platform/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class FolderWatcher;

// The process-wide "registered fonts changed" notification. Our registries raise it after every batch
// that changed what is registered; while watching, changes made by anyone else in the folders fontconfig
// scans (the system's and /usr/local's as well as the user's, and those it leaves out for holding what
// is not a regular file) raise it too, at most once a second: a file added, removed, or rewritten in
// place. The program's own activation link folder is left out of the watch: its changes are announced by
// the registry that made them, once. While watching, cache writes killed at their time limit are tried
// again on its scheduler (FontCacheQueue), and what such a retry wrote is announced too; the cache writes
// of folders that changed wait on its clock for them to settle.
//
// A font folder that is not there (the user's fonts folder before a first font is put in by hand, any folder
// fontconfig's files name) is looked out for from its nearest parent that is: once it is made, even with
// its parents, it joins the watch and is announced with what it holds.
class RegisteredFontsNotifier : public QObject {
    Q_OBJECT
public:
    static RegisteredFontsNotifier& instance();

    // Called by the registries after a batch changed the registered set.
    void notifyChanged();

    // The folders a watch covers and what each holds, as listFolders() found them.
    struct Listing {
        QHash<QString, QStringList> entries; // by folder
        QStringList missing; // the font folders not there
    };
    // Lists every folder to watch and its entries; any thread. On a machine with many fonts this takes
    // longer than a start shows its library, so the program lists off the main thread.
    static Listing listFolders();

    // Watches fontconfig's font folders and the user font folders that exist now (and their subfolders)
    // through inotify, and looks out for the others; those of the listing when one is given (a change made
    // since it was taken is not announced: the caller compares with the disk afterwards; a folder made since
    // is).
    void startWatching(Scheduler& scheduler = realScheduler(), std::optional<Listing> listing = std::nullopt);
    void stopWatching();
    bool isWatching() const { return m_scheduler != nullptr; }
    QStringList watchedFolders() const;

signals:
    void registeredFontsChanged();

private:
    RegisteredFontsNotifier() = default;

    struct Wanted {
        QSet<QString> folders; // there, subfolders included
        QStringList missing;
    };

    // Answers the folders that joined the watch.
    QStringList rewatch();
    // Watches the nearest existing parent of each missing folder.
    void lookOut(const QStringList& missing);
    // Whether a missing folder is there now, or a nearer parent of one.
    bool lookoutsMoved() const;
    void folderChanged(const QString& folder);
    void lookoutChanged();
    void scheduleFlush();
    void flush();
    // Has FontCacheQueue::releaseSettled() run at that time on the scheduler's clock, or earlier.
    void releaseSettledAt(qint64 dueMs);
    static QStringList entriesOf(const QString& folder);
    static Wanted wantedFolders();

    FolderWatcher* m_watcher = nullptr;
    FolderWatcher* m_lookoutWatcher = nullptr;
    Scheduler* m_scheduler = nullptr;
    Scheduler::TimerId m_pending = 0;
    // The next try of cache writes killed at their time limit.
    Scheduler::TimerId m_retry = 0;
    // The next release of folders that settled, and its time.
    Scheduler::TimerId m_settle = 0;
    qint64 m_settleDueMs = 0;
    QSet<QString> m_dirty;
    bool m_lookedOut = false;
    QHash<QString, QStringList> m_entries;
    QHash<QString, QString> m_lookoutOf; // missing font folder -> its nearest existing parent
};
