#pragma once

#include "platform/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <limits>
#include <utility>

class FolderWatcher;
class MountTableWatcher;

// Watches folders and every subfolder below them (hidden and symbolically linked folders left out, as
// the folder scan leaves them out) through inotify, their listings and the files in them (a font
// rewritten in place keeps its folder's listing), and reports changes with a latency of one second:
// the first change after a quiet second is reported at once, later ones are folded into one report a
// second after the previous report. Subfolders are listed off the main thread after each start and
// each report, so new subfolders join the watch; a listing that fails leaves the watch as it was and is
// reported.
//
// A folder deleted while a file in it is held open keeps its watch, silent, until the file is let go, so each
// listing also looks at which directory every watched folder is now: one made again in place (`rm -rf W &&
// mkdir W`) is watched anew at once. A root found missing is looked out for from its nearest existing parent,
// which wakes only at folders made or moved in there: once it is back, it is watched and reported.
//
// Apart from that watch, lookouts stand guard for folders that are away: a lookout is a folder watched
// alone (the nearest existing parent of one that is away), and while any is set the mount table is watched
// too, since a disk mounted over a folder changes no listing. Their changes are folded into one report a
// second after the first.
class FolderMonitor : public QObject {
    Q_OBJECT
public:
    explicit FolderMonitor(Scheduler& scheduler, QObject* parent = nullptr);
    ~FolderMonitor() override;

    // Replaces the watch with one over these folders; an empty list stops it.
    void start(const QStringList& folders);
    void stop();
    bool isRunning() const { return !m_roots.isEmpty(); }
    QStringList folders() const { return m_roots; }
    QStringList watchedDirectories() const;
    // Whether the root's watch is on the directory at its path now (false when it is not watched).
    bool watchesCurrentDirectory(const QString& root) const;
    // Replaces the lookouts; an empty list stops watching for returns.
    void setLookouts(const QStringList& folders);
    QStringList lookouts() const { return m_lookouts; }

signals:
    void changed();
    // A lookout's listing changed or a file system was mounted or unmounted: a folder away may be back.
    void lookoutChanged();
    // The subfolders could not be listed: those not yet watched stay unwatched until the next listing.
    void subfoldersUnwatched(const QString& reason);

private:
    void onEvent();
    void deliver();
    void onLookoutEvent();
    // The roots and their subfolders, each with the directory it is; the roots that are not there.
    struct Listing {
        QHash<QString, std::pair<quint64, quint64>> folders;
        QStringList missingRoots;
    };
    static Listing list(const QStringList& roots);
    QCoro::Task<> refreshSubfolders();
    void watchSubfolders(quint64 generation, const Listing& listing);
    void lookOutForRoots(const QStringList& missing);
    void onRootLookoutEvent();

    Scheduler& m_scheduler;
    FolderWatcher* m_watcher = nullptr;
    QStringList m_roots;
    Scheduler::TimerId m_pending = 0;
    qint64 m_lastDelivery = std::numeric_limits<qint64>::min() / 2;
    quint64 m_generation = 0;
    QStringList m_lookouts;
    FolderWatcher* m_lookoutWatcher = nullptr;
    MountTableWatcher* m_mountTable = nullptr;
    Scheduler::TimerId m_lookoutPending = 0;
    FolderWatcher* m_rootLookout = nullptr;
    QHash<QString, QString> m_lookoutOfRoot; // missing root -> its nearest existing parent
};
