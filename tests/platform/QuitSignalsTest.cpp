#include "platform/QuitSignals.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <csignal>

// SIGTERM (the desktop's quit at logout) used to end the program on the spot; it and SIGINT now ask the
// main thread to quit, and the handlers they replaced come back when the object goes.
TEST(QuitSignals, sigtermAndSigintAskTheMainThreadToQuit)
{
    struct sigaction before { };
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        QuitSignals quitSignals;
        ASSERT_TRUE(quitSignals.isInstalled());
        QSignalSpy requests(&quitSignals, &QuitSignals::quitRequested);
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGINT), 0);
        while (requests.count() < 2 && requests.wait(kEventuallyMs)) { }
        ASSERT_EQ(requests.count(), 2);
        EXPECT_EQ(requests.at(0).at(0).toInt(), SIGTERM);
        EXPECT_EQ(requests.at(1).at(0).toInt(), SIGINT);
    }
    struct sigaction after { };
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A SIGTERM that came before any application object could read it ended a starting program on the spot:
// caught early, it waits in the pipe for the object made later.
TEST(QuitSignals, aSignalCaughtBeforeTheObjectExistsIsReadByIt)
{
    struct sigaction before { };
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    QuitSignals::catchEarly();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    {
        QuitSignals quitSignals;
        ASSERT_TRUE(quitSignals.isInstalled());
        QSignalSpy requests(&quitSignals, &QuitSignals::quitRequested);
        ASSERT_TRUE(requests.count() == 1 || requests.wait(kEventuallyMs));
        EXPECT_EQ(requests.at(0).at(0).toInt(), SIGTERM);
    }
    struct sigaction after { };
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
