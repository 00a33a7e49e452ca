#pragma once

#include "platform/Scheduler.h"

#include <map>

// Virtual time for tests: nothing runs until advance() moves the clock; due actions then run in order
// of their due time (ties in scheduling order), each seeing nowMs() at its own due time.
class FakeScheduler final : public Scheduler {
public:
    TimerId schedule(std::chrono::milliseconds delay, Action action) override;
    void cancel(TimerId id) override;
    qint64 nowMs() const override { return m_now; }

    void advance(std::chrono::milliseconds by);
    // Runs everything pending, however far ahead.
    void runAll();
    int pendingCount() const { return static_cast<int>(m_queue.size()); }

private:
    struct Key {
        qint64 due;
        TimerId id;
        bool operator<(const Key& other) const { return due != other.due ? due < other.due : id < other.id; }
    };
    std::map<Key, Action> m_queue;
    qint64 m_now = 0;
    TimerId m_lastId = 0;
};
