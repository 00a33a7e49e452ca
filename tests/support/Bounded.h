#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// A call that never returns cannot be stopped from inside the program: while a Bounded lives, a watch
// thread ends the whole test program with a failure once `limit` has passed, so that such a call fails its
// test instead of hanging the run. The limit is generous; it never measures speed.
class Bounded {
public:
    explicit Bounded(std::chrono::seconds limit)
        : m_watch([this, limit] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, limit, [this] { return m_finished; }))
                return;
            const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
            std::fprintf(stderr, "%s.%s: still running after %lld s, ended\n", test ? test->test_suite_name() : "",
                test ? test->name() : "", static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        })
    {
    }
    ~Bounded()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_watch.join();
    }
    Bounded(const Bounded&) = delete;
    Bounded& operator=(const Bounded&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watch;
};
