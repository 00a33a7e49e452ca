// The host-script queue: one script at a time, in the order asked, callers resumed on their own thread;
// and the Linux runner, which finds no Apple Event host running.
#include "bridge/AppleEventRunner.h"
#include "bridge/HostBridge.h"
#include "platform/LinuxHostScriptRunner.h"

#include "Eventually.h"
#include "FakeHostScriptRunner.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QTest>
#include <QThread>

namespace {

using Outcome = AppleEventRunner::Outcome;

// Awaits the runner, then appends the outcome text and whether the coroutine resumed on the
// application's main thread. The three tasks share `order` and `onMain`, so the append order is
// the order in which the results came back.
QCoro::Task<> runAndNote(AppleEventRunner& runner, QString source, bool list, QStringList& order, QList<bool>& onMain)
{
    const Outcome outcome = co_await runner.run(source, list);
    order.append(outcome.text());
    onMain.append(QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

TEST(AppleEventRunner, scriptsRunOneAtATimeInTheOrderAsked)
{
    FakeHostScriptRunner fake;
    fake.reply(QStringLiteral("first"), { Outcome::success(QStringLiteral("1")) });
    fake.reply(QStringLiteral("second"), { Outcome::success(QStringLiteral("2")) });
    fake.reply(QStringLiteral("third"), { Outcome::success(QStringLiteral("3")) });
    QStringList order;
    QList<bool> onMain;
    {
        AppleEventRunner runner(fake);
        // Blocking before any task starts keeps the first script inside the fake runner, so the
        // test can see the other two wait behind it instead of starting.
        fake.block();
        auto first = runAndNote(runner, QStringLiteral("first"), false, order, onMain);
        auto second = runAndNote(runner, QStringLiteral("second"), true, order, onMain);
        auto third = runAndNote(runner, QStringLiteral("third"), false, order, onMain);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake.started() == 1; }, kEventuallyMs));
        // While the first script waits for its host, nothing else starts.
        QTest::qWait(50);
        EXPECT_EQ(fake.started(), 1);
        EXPECT_TRUE(order.isEmpty());

        // Releasing lets the first script finish; the queue then starts "second" and "third" one
        // after the other. All three are awaited inside the block so that none outlives `runner`.
        fake.release();
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        QCoro::waitFor(third);
    }
    EXPECT_EQ(
        fake.sources(), (QStringList { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third") }));
    EXPECT_EQ(fake.listFlags(), (QList<bool> { false, true, false }));
    EXPECT_EQ(order, (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));
    // Every caller, not only the first, must resume on the main thread.
    EXPECT_EQ(onMain, (QList<bool> { true, true, true }));
}

TEST(AppleEventRunner, theLinuxRunnerFindsEveryAppleEventHostNotRunning)
{
    LinuxHostScriptRunner platformRunner;
    AppleEventRunner runner(platformRunner);
    auto task
        = runner.run(QStringLiteral("tell application id \"com.adobe.Photoshop\"\n    do javascript \"1\"\nend tell"));
    const Outcome outcome = QCoro::waitFor(task);
    EXPECT_FALSE(outcome.isSuccess());
    EXPECT_EQ(outcome.code(), -600);
    // The Linux runner answers with this failure code for any script, and `interpret` turns it
    // into notRunning for the host the script names.
    EXPECT_EQ(
        HostBridge::interpret(outcome, HostApp::photoshop), HostBridge::ApplyResult::notRunning(HostApp::photoshop));
}
