// Work an object hands to a pool: what comes back, a result or a failure, reaches the object only while it
// exists, and every failure is logged. The work waits at a gate the test opens, so the owner's deletion
// always falls while the work runs.
#include "platform/Guarded.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Shared by collectWarning and WarningLog, since a Qt message handler is a plain function with no
// state of its own.
QStringList g_warnings;

void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Only warnings are kept; debug and info messages pass without being recorded.
    if (type == QtWarningMsg)
        g_warnings.append(message);
}

// The warnings logged while it lives.
class WarningLog {
public:
    // The previous handler is kept so the destructor can put it back, and the list is cleared so
    // each log starts empty.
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

// Each row gives an order of events and what must reach the test: the value delivered, the failure
// reason handed over, and the warnings logged.
struct RunCase {
    const char* name;
    bool ownerDeletedWhileWorking;
    Ending ending;
    std::optional<int> delivered;
    std::optional<QString> failure;
    QStringList warnings;
};

class GuardedRunCase : public ::testing::TestWithParam<RunCase> { };

TEST_P(GuardedRunCase, deliversOnTheMainThreadOnlyToAnOwnerThatStillExists)
{
    const RunCase& c = GetParam();
    QThreadPool pool;
    // Shared because the work copies it into the pool thread and may still hold it after the
    // test's frame moves on; acquire blocks the work until release below.
    auto gate = std::make_shared<QSemaphore>();
    auto* owner = new QObject;
    std::optional<int> delivered;
    std::optional<QString> failure;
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
            // Set by whichever handler runs, so it is false when neither does.
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        },
        [&](const Guarded::Failure& failed) {
            failure = failed.reason;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    // The work is still blocked on the gate here, so deleting now always falls while it runs.
    if (c.ownerDeletedWhileWorking)
        delete owner;
    gate->release();
    // Runs the event loop until the task ends, which is where the continuation or failure handler
    // is called.
    QCoro::waitFor(task);
    // In the other cases the owner is deleted only after the task has ended, so it exists
    // throughout delivery.
    if (!c.ownerDeletedWhileWorking)
        delete owner;

    EXPECT_EQ(delivered, c.delivered);
    EXPECT_EQ(failure, c.failure);
    // True exactly when a handler ran, and then it must have run on the application's thread.
    EXPECT_EQ(onMainThread, c.delivered.has_value() || c.failure.has_value());
    EXPECT_EQ(log.warnings(), c.warnings);
}

// The last row shows a failure is still logged when its owner is gone, though no handler is called
// then.
INSTANTIATE_TEST_SUITE_P(Cases, GuardedRunCase,
    ::testing::Values(RunCase { "resultDelivered", false, Ending::returns, 42, std::nullopt, {} },
        RunCase { "ownerDeletedWhileWorkRuns", true, Ending::returns, std::nullopt, std::nullopt, {} },
        RunCase { "failureDeliveredAndLogged", false, Ending::throws, std::nullopt,
            QStringLiteral("the disk went away"),
            { QStringLiteral("Background work of QObject failed: the disk went away") } },
        RunCase { "failureOnlyLoggedAfterOwnerDeleted", true, Ending::throws, std::nullopt, std::nullopt,
            { QStringLiteral("Background work of QObject failed: the disk went away") } }),
    [](const ::testing::TestParamInfo<RunCase>& caseInfo) { return caseInfo.param.name; });

TEST(GuardedRun, workWithoutResultCallsItsContinuationOnlyForAnOwnerThatStillExists)
{
    // Runs the same gated work twice, once deleting the owner before the gate opens and once after
    // the task ends.
    for (const bool deleted : { false, true }) {
        QThreadPool pool;
        auto gate = std::make_shared<QSemaphore>();
        auto* owner = new QObject;
        bool called = false;
        QCoro::Task<> task = Guarded::run(
            owner, &pool, [gate] { gate->acquire(); }, [&] { called = true; }, [](const Guarded::Failure&) {});
        if (deleted)
            delete owner;
        gate->release();
        QCoro::waitFor(task);
        if (!deleted)
            delete owner;
        EXPECT_EQ(called, !deleted) << "owner deleted: " << deleted;
    }
}

// A continuation that throws half way leaves its owner as a failed work would: the failure handler ends it.
TEST(GuardedRun, aFailingContinuationGoesToTheFailureHandler)
{
    // No gate: the owner lives on the stack for the whole test, so only the throwing continuation
    // decides the outcome.
    QThreadPool pool;
    QObject owner;
    WarningLog log;
    std::optional<QString> failure;
    QCoro::Task<> task = Guarded::run(
        &owner, &pool, [] { return 1; }, [](int) { throw std::logic_error("no room"); },
        [&](const Guarded::Failure& failed) { failure = failed.reason; });
    QCoro::waitFor(task);
    EXPECT_EQ(failure, QStringLiteral("no room"));
    EXPECT_EQ(log.warnings(), QStringList { QStringLiteral("Background work of QObject failed: no room") });
}

// While the InjectedFailure lives, work whose owner is a plain QObject fails with the injected
// reason; the QTimer owner is not matched and delivers.
TEST(GuardedRun, anInjectedFailureFailsOnlyTheWorkOfTheOwnersItNames)
{
    QThreadPool pool;
    QObject owner;
    QTimer other;
    WarningLog log;
    std::optional<QString> failure;
    int delivered = 0;
    {
        const Guarded::InjectedFailure injected("QObject");
        QCoro::Task<> named = Guarded::run(
            &owner, &pool, [] { return 1; }, [&](int) { ++delivered; },
            [&](const Guarded::Failure& failed) { failure = failed.reason; });
        QCoro::waitFor(named);
        QCoro::Task<> unnamed = Guarded::run(
            &other, &pool, [] { return 1; }, [&](int) { ++delivered; }, [](const Guarded::Failure&) {});
        QCoro::waitFor(unnamed);
    }
    // The injection ended with its scope, so the same owner's work delivers again; with the
    // QTimer's delivery that makes the two counted below.
    QCoro::Task<> after = Guarded::run(
        &owner, &pool, [] { return 1; }, [&](int) { ++delivered; }, [](const Guarded::Failure&) {});
    QCoro::waitFor(after);
    EXPECT_EQ(failure, QStringLiteral("injected failure"));
    EXPECT_EQ(delivered, 2);
}

// A coroutine that goes on after the work: it learns whether its owner is still there.
TEST(GuardedResult, givesTheResultOnlyWhileTheOwnerExists)
{
    // result gives a Task of optional<int> for work with a value and a Task of bool for work
    // without one; both are blocked on the same gate.
    for (const bool deleted : { false, true }) {
        QThreadPool pool;
        auto gate = std::make_shared<QSemaphore>();
        auto* owner = new QObject;
        // Neither work here throws, so any call to the handler is a test failure.
        const auto failed = [](const Guarded::Failure&) { ADD_FAILURE() << "no work failed"; };
        QCoro::Task<std::optional<int>> valued = Guarded::result(
            owner, &pool,
            [gate] {
                gate->acquire();
                return 42;
            },
            failed);
        QCoro::Task<bool> done = Guarded::result(
            owner, &pool, [gate] { gate->acquire(); }, failed);
        if (deleted)
            delete owner;
        // Two permits, one for each blocked work.
        gate->release(2);
        const std::optional<int> value = QCoro::waitFor(valued);
        const bool ownerLeft = QCoro::waitFor(done);
        if (!deleted)
            delete owner;
        EXPECT_EQ(value, deleted ? std::nullopt : std::optional(42)) << "owner deleted: " << deleted;
        EXPECT_EQ(ownerLeft, !deleted) << "owner deleted: " << deleted;
    }
}

// A failure goes to the owner's handler, not as an exception to a coroutine nobody may await; the
// coroutine learns only that nothing came back. Nothing runs for an owner that has gone.
TEST(GuardedResult, aFailureGoesToTheHandlerAndTheAwaitingCoroutineGetsNothing)
{
    // The awaited value is empty either way; only the handler call depends on the owner, while the
    // warning is logged in both rounds.
    for (const bool deleted : { false, true }) {
        QThreadPool pool;
        auto gate = std::make_shared<QSemaphore>();
        auto* owner = new QObject;
        WarningLog log;
        std::optional<QString> failure;
        QCoro::Task<std::optional<int>> failing = Guarded::result(
            owner, &pool,
            [gate]() -> int {
                gate->acquire();
                throw std::runtime_error("the disk went away");
            },
            [&](const Guarded::Failure& failed) { failure = failed.reason; });
        if (deleted)
            delete owner;
        gate->release();
        const std::optional<int> value = QCoro::waitFor(failing);
        if (!deleted)
            delete owner;
        EXPECT_EQ(value, std::nullopt) << "owner deleted: " << deleted;
        EXPECT_EQ(failure, deleted ? std::nullopt : std::optional(QStringLiteral("the disk went away")))
            << "owner deleted: " << deleted;
        EXPECT_EQ(
            log.warnings(), QStringList { QStringLiteral("Background work of QObject failed: the disk went away") });
    }
}

} // namespace
