#include "platform/SingleInstance.h"

#include "Eventually.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

TEST(SingleInstance, aSecondLaunchAsksTheFirstForItsWindowAndLeaves)
{
    Sandbox sandbox;
    const QString folder = sandbox.path(QStringLiteral("runtime"));
    auto first = std::make_unique<SingleInstance>(folder);
    ASSERT_TRUE(first->claim());
    QSignalSpy asked(first.get(), &SingleInstance::activationRequested);

    SingleInstance second(folder);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked.count() == 1; }, kEventuallyMs));
    SingleInstance third(folder);
    EXPECT_FALSE(third.claim());
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked.count() == 2; }, kEventuallyMs));

    // Once the first has gone, the next launch is the one instance.
    first.reset();
    SingleInstance next(folder);
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstance, whatAProgramThatDiedLeftBehindIsTakenOver)
{
    Sandbox sandbox;
    const QString folder = sandbox.path(QStringLiteral("runtime"));
    // A lock naming a process that no longer runs, and the socket file it listened on.
    QFile lock(folder + QStringLiteral("/Glyphora.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("4194302\n" + QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8()
        + '\n');
    lock.close();
    QFile socket(folder + QStringLiteral("/Glyphora.socket"));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();

    SingleInstance instance(folder);
    ASSERT_TRUE(instance.claim());
    QSignalSpy asked(&instance, &SingleInstance::activationRequested);
    SingleInstance later(folder);
    EXPECT_FALSE(later.claim());
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked.count() == 1; }, kEventuallyMs));
}
