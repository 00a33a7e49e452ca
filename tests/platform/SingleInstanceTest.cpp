#include "platform/SingleInstance.h"

#include "platform/QuitSignals.h"

#include "Eventually.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Outcome = SingleInstance::Claim::Outcome;

namespace {

SingleInstance::Options quick()
{
    SingleInstance::Options options;
    options.answerTimeout = 300ms;
    options.startupGrace = 300ms;
    return options;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Holds the flock of a file without answering anything, as a Glyphora whose window hangs would.
class HeldLock {
public:
    explicit HeldLock(const QString& path)
        : m_descriptor(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        m_held = m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    bool held() const { return m_held; }

private:
    int m_descriptor;
    bool m_held = false;
};

// A data folder of a sandbox, and the lock's place in it.
struct DataFolder {
    Sandbox sandbox;
    QString data = sandbox.path(QStringLiteral("data"));
    QString runtime = sandbox.path(QStringLiteral("runtime"));
    QString lock = data + QStringLiteral("/Glyphora.lock");

    DataFolder() { QDir().mkpath(data); }
};

bool isLockedByAnother(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return locked;
}

} // namespace

TEST(SingleInstance, aSecondLaunchAsksTheFirstForItsWindowAndLeaves)
{
    Sandbox sandbox;
    const QString data = sandbox.path(QStringLiteral("data"));
    const QString runtime = sandbox.path(QStringLiteral("runtime"));
    auto first = std::make_unique<SingleInstance>(data, runtime, quick());
    ASSERT_EQ(first->claim().outcome, Outcome::claimed);
    EXPECT_EQ(first->lockPath(), data + QStringLiteral("/Glyphora.lock"));
    EXPECT_TRUE(first->socketPath().startsWith(runtime + QLatin1Char('/')));
    QSignalSpy asked(first.get(), &SingleInstance::activationRequested);

    SingleInstance second(data, runtime, quick());
    EXPECT_EQ(second.claim().outcome, Outcome::raised);
    EXPECT_EQ(asked.count(), 1);
    // Another session (an ssh login) has another runtime folder, or none it can write to: the lock in the
    // data folder still finds the first, and its socket is named there.
    SingleInstance elsewhere(data, sandbox.path(QStringLiteral("other-runtime")), quick());
    EXPECT_EQ(elsewhere.claim().outcome, Outcome::raised);
    SingleInstance nowhere(data, QStringLiteral("/proc/unwritable"), quick());
    EXPECT_EQ(nowhere.claim().outcome, Outcome::raised);
    EXPECT_EQ(asked.count(), 3);

    // Once the first has gone, the next launch is the one instance.
    first.reset();
    SingleInstance next(data, runtime, quick());
    EXPECT_EQ(next.claim().outcome, Outcome::claimed);
}

TEST(SingleInstance, aRuntimeFolderThatCannotHoldTheSocketLeavesItInTheDataFolder)
{
    Sandbox sandbox;
    const QString data = sandbox.path(QStringLiteral("data"));
    SingleInstance first(data, QStringLiteral("/proc/unwritable"), quick());
    ASSERT_EQ(first.claim().outcome, Outcome::claimed);
    EXPECT_TRUE(first.socketPath().startsWith(data + QLatin1Char('/')));
    SingleInstance second(data, sandbox.path(QStringLiteral("runtime")), quick());
    EXPECT_EQ(second.claim().outcome, Outcome::raised);
}

// Any of these used to make every launch leave silently, with no window, until the user deleted the file.
TEST(SingleInstance, whatACrashOrAnotherProgramLeftAtTheLockIsTakenOver)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& lock)> leave;
    };
    const Case cases[] = {
        { "an empty file", [](const QString& lock) { return write(lock, {}); } },
        { "garbage", [](const QString& lock) { return write(lock, "garbage\n\xff\xfe"); } },
        { "NUL bytes", [](const QString& lock) { return write(lock, QByteArray(64, '\0')); } },
        { "a process that died",
            [](const QString& lock) { return write(lock, "4194302\nGlyphora\n/nonexistent/glyphora.socket\n"); } },
        { "the number of a live process",
            [](const QString& lock) { return write(lock, "1\nGlyphora\n/nonexistent/glyphora.socket\n"); } },
        { "a folder", [](const QString& lock) { return QDir().mkpath(lock + QStringLiteral("/inside")); } },
        { "a FIFO", [](const QString& lock) { return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; } },
        { "a dangling link",
            [](const QString& lock) { return QFile::link(QStringLiteral("/nonexistent/target"), lock); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        ASSERT_TRUE(c.leave(folder.lock));

        SingleInstance instance(folder.data, folder.runtime, quick());
        ASSERT_EQ(instance.claim().outcome, Outcome::claimed);
        EXPECT_TRUE(QFileInfo(folder.lock).isFile());
        EXPECT_TRUE(isLockedByAnother(folder.lock));
        QSignalSpy asked(&instance, &SingleInstance::activationRequested);
        SingleInstance later(folder.data, folder.runtime, quick());
        EXPECT_EQ(later.claim().outcome, Outcome::raised);
        EXPECT_EQ(asked.count(), 1);
    }
}

TEST(SingleInstance, aLockHeldByAnotherProgramWithNobodyAnsweringIsRemovedAndClaimed)
{
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        GTEST_SKIP() << "util-linux flock is not installed";
    struct Case {
        const char* name;
        std::function<std::optional<QString>(qint64)> executableOf; // nothing: the system's
    };
    const Case cases[] = {
        { "a program that is not Glyphora", nullptr },
        { "a process of another user", [](qint64) -> std::optional<QString> { return std::nullopt; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        QProcess holder;
        holder.start(flock, { folder.lock, QStringLiteral("sleep"), QStringLiteral("60") });
        ASSERT_TRUE(holder.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return isLockedByAnother(folder.lock); }, kEventuallyMs));

        SingleInstance::Options options = quick();
        options.executableOf = c.executableOf;
        SingleInstance instance(folder.data, folder.runtime, options);
        EXPECT_EQ(instance.claim().outcome, Outcome::claimed);
        SingleInstance later(folder.data, folder.runtime, quick());
        EXPECT_EQ(later.claim().outcome, Outcome::raised);
        holder.kill();
        holder.waitForFinished();
    }
}

TEST(SingleInstance, aLiveGlyphoraThatDoesNotAnswerIsSaidNamingTheLockFile)
{
    DataFolder folder;
    // This process holds the lock and answers nothing: a Glyphora of this user whose window hangs.
    HeldLock hung(folder.lock);
    ASSERT_TRUE(hung.held());

    SingleInstance instance(folder.data, folder.runtime, quick());
    const SingleInstance::Claim claim = instance.claim();
    EXPECT_EQ(claim.outcome, Outcome::unresponsive);
    EXPECT_TRUE(claim.message.startsWith(QStringLiteral("Glyphora est déjà ouvert"))) << claim.message.toStdString();
    EXPECT_TRUE(claim.message.contains(folder.lock));
    EXPECT_TRUE(claim.message.contains(QString::number(QCoreApplication::applicationPid())));
    // Removing the lock of a live process would let a third launch run beside it.
    EXPECT_FALSE(claim.message.contains(QStringLiteral("supprimez"))) << claim.message.toStdString();
    EXPECT_TRUE(QFileInfo(folder.lock).isFile());
}

// Two launches at the same instant (a double click): the first holds the lock a moment before it listens,
// and the second used to say at once that Glyphora did not answer. A live holder is asked again for a
// while, reading where it listens anew each time.
TEST(SingleInstance, aHolderThatHasJustStartedIsAskedAgainUntilItListens)
{
    DataFolder folder;
    HeldLock starting(folder.lock);
    ASSERT_TRUE(starting.held());
    ASSERT_TRUE(QDir().mkpath(folder.runtime));
    const QString socket = folder.runtime + QStringLiteral("/starting.socket");
    QLocalServer server;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
        while (QLocalSocket* asking = server.nextPendingConnection()) {
            asking->write("raised\n");
            asking->flush();
        }
    });
    int pauses = 0;
    SingleInstance::Options options = quick();
    options.startupGrace = 60s;
    options.pause = [&](std::chrono::milliseconds) {
        // The first launch gets to listening, and names its socket, while the second waits.
        if (++pauses == 2) {
            ASSERT_TRUE(server.listen(socket));
            ASSERT_TRUE(write(folder.lock,
                QByteArray::number(QCoreApplication::applicationPid()) + "\nGlyphora\n" + QFile::encodeName(socket)
                    + '\n'));
        }
    };
    SingleInstance second(folder.data, folder.runtime, options);
    EXPECT_EQ(second.claim().outcome, Outcome::raised);
    EXPECT_EQ(pauses, 2);
}

// A second launch asking a frozen first instance for its window ignored SIGTERM for the whole wait, some
// 11 s. The quit signal now ends the wait at once, whether it comes while the launch waits for an answer
// (a holder that takes the connection and never answers) or between two asks (a holder not yet listening).
TEST(SingleInstance, aQuitSignalEndsTheWaitForAFrozenHolderAtOnce_mendedSigtermIgnoredForSeconds)
{
    for (const bool listens : { true, false }) {
        SCOPED_TRACE(listens ? "a holder that never answers" : "a holder that does not listen");
        DataFolder folder;
        HeldLock frozen(folder.lock);
        ASSERT_TRUE(frozen.held());
        ASSERT_TRUE(QDir().mkpath(folder.runtime));
        // Its connections are taken by the system and never served.
        QLocalServer server;
        const QString socket = folder.runtime + QStringLiteral("/frozen.socket");
        if (listens) {
            ASSERT_TRUE(server.listen(socket));
        }
        ASSERT_TRUE(write(folder.lock,
            QByteArray::number(QCoreApplication::applicationPid()) + "\nGlyphora\n" + QFile::encodeName(socket)
                + '\n'));

        SingleInstance::Options options;
        options.answerTimeout = 600s;
        options.startupGrace = 600s;
        SingleInstance later(folder.data, folder.runtime, options);
        QuitSignals quitSignals;
        ASSERT_TRUE(quitSignals.isInstalled());
        QObject::connect(&quitSignals, &QuitSignals::quitRequested, &later, &SingleInstance::abandon);
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_EQ(later.claim().outcome, Outcome::abandoned);
    }
}

TEST(SingleInstance, aLockThatCannotBeTakenIsSaidNotIgnored)
{
    Sandbox sandbox;
    // A file where the data folder's parent should be: the folder, and so the lock, cannot be made.
    const QString parent = sandbox.path(QStringLiteral("not-a-folder"));
    ASSERT_TRUE(write(parent, "x"));
    const QString data = parent + QStringLiteral("/Glyphora");

    SingleInstance instance(data, sandbox.path(QStringLiteral("runtime")), quick());
    const SingleInstance::Claim claim = instance.claim();
    EXPECT_EQ(claim.outcome, Outcome::unguarded);
    EXPECT_TRUE(claim.message.contains(data + QStringLiteral("/Glyphora.lock"))) << claim.message.toStdString();
}
