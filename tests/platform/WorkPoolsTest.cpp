#include "platform/WorkPools.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace std::chrono_literals;

// A worker that outlasted the quit's wait went on while exit() ran the static destructors and the
// application tore fontconfig's configuration down under it, which crashed now and then. The process now
// ends at once after the flush, and nothing of the teardown runs.
TEST(WorkPoolsDeathTest, mendedAWorkerThatOutlastsTheQuitsWaitEndsTheProcessBeforeTheTeardown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(20);
            // Run by exit(): a teardown the worker could reach.
            std::atexit([] { ::_exit(9); });
            static QSemaphore never;
            WorkPools::userInitiated().start([] { never.acquire(); });
            const int status = WorkPools::finishQuit(
                7, [] { std::fputs("flushed\n", stderr); }, 100ms);
            std::exit(status == 7 ? 8 : 10);
        },
        ::testing::ExitedWithCode(7), "flushed");
}

TEST(WorkPoolsDeathTest, aQuitWhoseWorkersEndInTimeAnswersTheStatusWithoutFlushing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(20);
            WorkPools::userInitiated().start([] {});
            const int status = WorkPools::finishQuit(7, [] { ::_exit(9); });
            ::_exit(status == 7 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
