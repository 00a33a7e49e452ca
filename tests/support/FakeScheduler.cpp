/*
 * A map keyed by due time, then id, keeps the queue in run order.
 */
#include "FakeScheduler.h"

#include <algorithm>

Scheduler::TimerId FakeScheduler::schedule(std::chrono::milliseconds delay, Action action)
{
    const TimerId id = ++m_lastId;
    // A negative delay is clamped to zero, so the action is due now.
    m_queue.emplace(Key { m_now + std::max<qint64>(0, delay.count()), id }, std::move(action));
    return id;
}

void FakeScheduler::cancel(TimerId id)
{
    std::erase_if(m_queue, [id](const auto& item) { return item.first.id == id; });
}

void FakeScheduler::advance(std::chrono::milliseconds by)
{
    const qint64 target = m_now + by.count();
    while (!m_queue.empty() && m_queue.begin()->first.due <= target) {
        // Each action is extracted before it runs, so it may schedule or cancel others. Anything
        // due by the target runs in the same call. At 0, timers at 100 and 50 with advance(120)
        // run at 50, then at 100, and the clock ends at 120.
        auto node = m_queue.extract(m_queue.begin());
        m_now = node.key().due;
        node.mapped()();
    }
    m_now = target;
}

void FakeScheduler::runAll()
{
    while (!m_queue.empty()) {
        auto node = m_queue.extract(m_queue.begin());
        m_now = std::max(m_now, node.key().due);
        node.mapped()();
    }
}
