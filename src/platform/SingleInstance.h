#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running program per user, since every instance would write the same index and JSON files. The
// first launch holds a lock in the user's runtime folder (shared by all the user's sessions) and listens
// on a local socket beside it; a later launch finds the lock held, connects to ask the first to show its
// window, and leaves. A lock left by a program that died is taken over: the lock file records the
// process that holds it.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // "<name>.lock" and "<name>.socket" in the folder.
    explicit SingleInstance(
        const QString& folder, const QString& name = QStringLiteral("Glyphora"), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one instance from now on; false when another one runs, which has been
    // asked to show itself. When the folder cannot hold a lock at all, the program runs unguarded (true):
    // refusing to start would be worse.
    bool claim();

signals:
    // Another launch asked for the window.
    void activationRequested();

private:
    void askRunningInstance() const;

    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
