// The check behind the "main thread only" contracts, and the build that runs it.
#include "platform/MainThread.h"
#include "platform/MemoryRelease.h"

#include <gtest/gtest.h>

#include <thread>

TEST(MainThread, isTheApplicationsThreadAndNoOther)
{
    EXPECT_TRUE(MainThread::isCurrent());
    bool onWorker = true;
    std::thread([&] { onWorker = MainThread::isCurrent(); }).join();
    EXPECT_FALSE(onWorker);
}

// The sanitizer build is where the contracts are checked: its assertions stay on whatever its build type.
TEST(MainThread, aSanitizerBuildKeepsItsAssertions)
{
#if defined(__SANITIZE_ADDRESS__) && defined(NDEBUG)
    FAIL() << "this build runs under AddressSanitizer with its assertions compiled out";
#endif
}

#ifndef NDEBUG
TEST(MainThreadDeathTest, aContractBrokenFromAnotherThreadStopsTheProgramAndNamesTheFunction)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        std::thread([] { MemoryRelease::releaseWhenIdle(); }).join(), "releaseWhenIdle.* is for the main thread only");
}
#endif
