// Work an object hands to a pool: what comes back reaches the object only while it exists, and a failure
// of a task nobody awaits is logged. The work waits at a gate the test opens, so the owner's deletion
// always falls while the work runs.
#include "platform/Guarded.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

QStringList g_warnings;

void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings.append(message);
}

// The warnings logged while it lives.
class WarningLog {
public:
    WarningLog()
        : m_previous(qInstallMessageHandler(&collectWarning))
    {
        g_warnings.clear();
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    QStringList warnings() const { return g_warnings; }

private:
    QtMessageHandler m_previous;
};

enum class Ending { returns, throws };

struct RunCase {
    const char* name;
    bool ownerDeletedWhileWorking;
    Ending ending;
    std::optional<int> delivered;
    QStringList warnings;
};

class GuardedRunCase : public ::testing::TestWithParam<RunCase> { };

TEST_P(GuardedRunCase, deliversOnTheMainThreadOnlyToAnOwnerThatStillExists)
{
    const RunCase& c = GetParam();
    QThreadPool pool;
    auto gate = std::make_shared<QSemaphore>();
    auto* owner = new QObject;
    std::optional<int> delivered;
    bool onMainThread = false;
    WarningLog log;

    QCoro::Task<> task = Guarded::run(
        owner, &pool,
        [gate, ending = c.ending] {
            gate->acquire();
            if (ending == Ending::throws)
                throw std::runtime_error("the disk went away");
            return 42;
        },
        [&](int value) {
            delivered = value;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    if (c.ownerDeletedWhileWorking)
        delete owner;
    gate->release();
    QCoro::waitFor(task);
    if (!c.ownerDeletedWhileWorking)
        delete owner;

    EXPECT_EQ(delivered, c.delivered);
    EXPECT_EQ(onMainThread, c.delivered.has_value());
    EXPECT_EQ(log.warnings(), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardedRunCase,
    ::testing::Values(RunCase { "resultDelivered", false, Ending::returns, 42, {} },
        RunCase { "ownerDeletedWhileWorkRuns", true, Ending::returns, std::nullopt, {} },
        RunCase { "failureLogged", false, Ending::throws, std::nullopt,
            { QStringLiteral("Background work of QObject failed: the disk went away") } },
        RunCase { "failureLoggedAfterOwnerDeleted", true, Ending::throws, std::nullopt,
            { QStringLiteral("Background work of QObject failed: the disk went away") } }),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

TEST(GuardedRun, workWithoutResultCallsItsContinuationOnlyForAnOwnerThatStillExists)
{
    for (const bool deleted : { false, true }) {
        QThreadPool pool;
        auto gate = std::make_shared<QSemaphore>();
        auto* owner = new QObject;
        bool called = false;
        QCoro::Task<> task = Guarded::run(
            owner, &pool, [gate] { gate->acquire(); }, [&] { called = true; });
        if (deleted)
            delete owner;
        gate->release();
        QCoro::waitFor(task);
        if (!deleted)
            delete owner;
        EXPECT_EQ(called, !deleted) << "owner deleted: " << deleted;
    }
}

TEST(GuardedRun, aFailingContinuationIsLogged)
{
    QThreadPool pool;
    QObject owner;
    WarningLog log;
    QCoro::Task<> task = Guarded::run(
        &owner, &pool, [] { return 1; }, [](int) { throw std::logic_error("no room"); });
    QCoro::waitFor(task);
    EXPECT_EQ(log.warnings(), QStringList { QStringLiteral("Background work of QObject failed: no room") });
}

// A coroutine that goes on after the work: it learns whether its owner is still there.
TEST(GuardedResult, givesTheResultOnlyWhileTheOwnerExists)
{
    for (const bool deleted : { false, true }) {
        QThreadPool pool;
        auto gate = std::make_shared<QSemaphore>();
        auto* owner = new QObject;
        QCoro::Task<std::optional<int>> valued = Guarded::result(owner, &pool, [gate] {
            gate->acquire();
            return 42;
        });
        QCoro::Task<bool> done = Guarded::result(owner, &pool, [gate] { gate->acquire(); });
        if (deleted)
            delete owner;
        gate->release(2);
        const std::optional<int> value = QCoro::waitFor(valued);
        const bool ownerLeft = QCoro::waitFor(done);
        if (!deleted)
            delete owner;
        EXPECT_EQ(value, deleted ? std::nullopt : std::optional(42)) << "owner deleted: " << deleted;
        EXPECT_EQ(ownerLeft, !deleted) << "owner deleted: " << deleted;
    }
}

TEST(GuardedResult, aFailureReachesTheAwaitingCoroutine)
{
    QThreadPool pool;
    QObject owner;
    WarningLog log;
    QCoro::Task<std::optional<int>> failing
        = Guarded::result(&owner, &pool, []() -> int { throw std::runtime_error("the disk went away"); });
    bool caught = false;
    const auto awaiting = [](QCoro::Task<std::optional<int>>& task, bool& caught) -> QCoro::Task<> {
        try {
            co_await task;
        } catch (const std::exception&) {
            caught = true;
        }
    };
    QCoro::Task<> awaited = awaiting(failing, caught);
    QCoro::waitFor(awaited);
    EXPECT_TRUE(caught);
    EXPECT_TRUE(log.warnings().isEmpty());
}

} // namespace
