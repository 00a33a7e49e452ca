#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QStringList>

#include <limits>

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
    QCoro::Task<> refreshSubfolders();
    void watchSubfolders(quint64 generation, const QStringList& subfolders);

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
};
