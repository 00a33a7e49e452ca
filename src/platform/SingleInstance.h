#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QEventLoop;
class QLocalServer;

// One running program per data folder, since every instance would write the same index and JSON files.
//
// The first launch holds an exclusive lock (flock) on "Glyphora.lock" in the data folder, beside
// index.sqlite, whatever the runtime folder: a desktop session and an ssh session with different
// XDG_RUNTIME_DIR still meet there. The kernel drops the lock when its process ends, so what a crash or a
// power loss leaves in the file (nothing, garbage, NUL bytes, a dead process's number) never stands in
// the way; something else at that name (a folder, a FIFO, a link) is moved aside without being read.
// The lock file names the local socket its holder listens on (in the runtime folder, or the data folder
// when the runtime folder cannot take one), which serves only to raise the first launch's window.
//
// A later launch that finds the lock held asks that socket for the window. When nothing answers within
// the time-out and the holder is not provably a live Glyphora of this user (another program, another
// user's process), the lock is taken as stale: the file is removed and claimed anew. A live Glyphora may
// hold the lock before it listens (two launches of one double click start together), so it is asked
// again during the start-up grace before it is said unresponsive; a lock that cannot be taken for any
// other reason is said too. Nothing ever advises removing the lock of a live process: a third launch
// would then run beside it. The whole wait is bounded (the grace and one time-out) and ends at once when
// abandon() is called: a launch asked to quit while it waits for a frozen holder ends promptly.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    struct Claim {
        enum class Outcome {
            claimed, // this process is the one instance from now on
            raised, // another instance runs and was asked for its window: leave
            unresponsive, // a live Glyphora holds the lock without answering: say so and leave
            unguarded, // no lock could be taken: say so; the program may run without one
            abandoned, // abandon() ended the wait for the holder: leave
        };
        Outcome outcome = Outcome::claimed;
        QString message; // unresponsive, unguarded: the text for the user
    };

    struct Options {
        std::chrono::milliseconds answerTimeout { 2000 };
        // How long a live holder that does not answer is asked again.
        std::chrono::milliseconds startupGrace { 10000 };
        // The wait between two asks; by default it runs the event loop, so that an instance of this same
        // process (the tests') can answer meanwhile.
        std::function<void(std::chrono::milliseconds)> pause;
        // The executable of a process of this user; nothing when it has ended or is not ours to read.
        std::function<std::optional<QString>(qint64 pid)> executableOf;
    };

    // The lock in `dataFolder`; the socket in `socketFolder` (the runtime folder).
    SingleInstance(const QString& dataFolder, const QString& socketFolder, QObject* parent = nullptr);
    SingleInstance(const QString& dataFolder, const QString& socketFolder, Options options, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Runs the event loop while it waits for an answer (at most the time-out).
    Claim claim();

    // Ends the wait of a claim() in progress, which then answers `abandoned`, and of every later one.
    // Called on the thread of claim(), from its event loop (a quit signal's slot).
    void abandon();

    QString lockPath() const { return m_lockPath; }
    // Where this instance listens, once it has claimed the lock and could listen.
    QString socketPath() const { return m_listeningOn; }

signals:
    // Another launch asked for the window.
    void activationRequested();

private:
    enum class Attempt { claimed, held, retry, failed };
    Attempt tryLock(QString& failure);
    enum class Holder { answered, unresponsive, stale, abandoned };
    // Asks the holder of the open lock file for its window, again while it is a live Glyphora, until it
    // answers, the grace ends or the wait is abandoned.
    Holder askHolder(int descriptor, qint64& holderPid);
    void listen();
    bool askForWindow(const QString& socketPath);
    // The default pause between two asks: the event loop runs, and abandon() ends it.
    void pauseAbandonably(std::chrono::milliseconds duration);
    // The process holding the flock on the open lock file, from /proc/locks.
    std::optional<qint64> holderOf(int descriptor) const;
    bool isLiveGlyphora(qint64 pid) const;
    QString recordedSocket(int descriptor) const;

    QString m_dataFolder;
    QString m_socketFolder;
    Options m_options;
    QString m_lockPath;
    QString m_listeningOn;
    int m_descriptor = -1; // the held lock, or the last one looked at
    QLocalServer* m_server = nullptr;
    bool m_abandoned = false;
    QEventLoop* m_waiting = nullptr; // the loop a wait of claim() runs, for abandon() to end
};
