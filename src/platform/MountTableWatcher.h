#pragma once

#include <QObject>

class QSocketNotifier;

// Tells when a file system is mounted or unmounted anywhere in this process's view. A disk mounted over a
// folder changes nothing inotify reports (the folder and its parent keep their listings); the kernel
// signals every change of the mount table to those polling /proc/self/mountinfo for priority data. When
// the table cannot be opened, nothing is ever reported.
class MountTableWatcher : public QObject {
    Q_OBJECT
public:
    explicit MountTableWatcher(QObject* parent = nullptr);
    ~MountTableWatcher() override;
    MountTableWatcher(const MountTableWatcher&) = delete;
    MountTableWatcher& operator=(const MountTableWatcher&) = delete;

signals:
    void changed();

private:
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
