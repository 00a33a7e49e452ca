/*
 * Drives a coroutine and a DebouncedAction on a FakeScheduler, whose virtual clock moves only
 * through advance or runAll, so each timing is exact.
 */
#include "platform/Scheduler.h"

#include "FakeScheduler.h"

#include <gtest/gtest.h>

#include <QString>

using namespace std::chrono_literals;

namespace {
QCoro::Task<> waitThenMark(Scheduler& scheduler, QString& log)
{
    log += QStringLiteral("start ");
    co_await scheduler.sleep(1500ms);
    log += QStringLiteral("woke@") + QString::number(scheduler.nowMs());
}
} // namespace

TEST(FakeScheduler, sleepResumesOnVirtualTime)
{
    FakeScheduler scheduler;
    QString log;
    auto task = waitThenMark(scheduler, log);
    EXPECT_EQ(log, QStringLiteral("start "));
    // One millisecond short of the 1500 ms sleep keeps the coroutine suspended; the next one
    // resumes it at 1500.
    scheduler.advance(1499ms);
    EXPECT_EQ(log, QStringLiteral("start "));
    scheduler.advance(1ms);
    EXPECT_EQ(log, QStringLiteral("start woke@1500"));
}

TEST(FakeScheduler, debouncedActionRunsOnceAfterTheLastTrigger)
{
    FakeScheduler scheduler;
    DebouncedAction debounce(scheduler);
    QList<qint64> runs;
    for (int i = 0; i < 3; ++i) {
        // Each trigger restarts the wait: triggers at 0, 500 and 1000 leave only the last, due at
        // 2500, reached by the 1000 ms advanced after the loop.
        debounce.trigger(1500ms, [&] { runs.append(scheduler.nowMs()); });
        scheduler.advance(500ms);
    }
    EXPECT_TRUE(runs.isEmpty());
    scheduler.advance(1000ms);
    EXPECT_EQ(runs, QList<qint64> { 2500 });
    EXPECT_FALSE(debounce.isPending());
    debounce.trigger(10ms, [&] { runs.append(-1); });
    // The cancelled action never runs, so runAll adds nothing.
    debounce.cancel();
    scheduler.runAll();
    EXPECT_EQ(runs.size(), 1);
}
