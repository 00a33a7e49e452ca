/*
 * Implements the program's Scheduler over single-shot Qt timers. It adds a coroutine sleep built
 * on schedule and a debounce helper that keeps one pending timer id. Each timer stays in a table
 * under its id until it fires or is cancelled.
 */
#include "platform/Scheduler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

struct SleepAwaiter {
    Scheduler* scheduler;
    std::chrono::milliseconds delay;

    // A zero or negative delay does not suspend the coroutine at all.
    bool await_ready() const noexcept { return delay.count() <= 0; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        scheduler->schedule(delay, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept { }
};

class TimerScheduler final : public Scheduler {
public:
    TimerScheduler() { m_clock.start(); }

    TimerId schedule(std::chrono::milliseconds delay, Action action) override
    {
        // Pre-increment makes the first id 1, so 0 stays free to mean nothing pending.
        const TimerId id = ++m_lastId;
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        // The timer is the connection's context, so deleting it later ends the connection. The id
        // is removed before the action runs, so the action may schedule or cancel freely.
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, action = std::move(action)] {
            m_timers.remove(id);
            timer->deleteLater();
            action();
        });
        m_timers.insert(id, timer);
        timer->start(delay);
        return id;
    }

    void cancel(TimerId id) override
    {
        if (QTimer* timer = m_timers.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

    qint64 nowMs() const override { return m_clock.elapsed(); }

private:
    QElapsedTimer m_clock;
    TimerId m_lastId = 0;
    QHash<TimerId, QTimer*> m_timers;
};

} // namespace

QCoro::Task<> Scheduler::sleep(std::chrono::milliseconds delay)
{
    co_await SleepAwaiter { this, delay };
}

Scheduler& realScheduler()
{
    static TimerScheduler scheduler;
    return scheduler;
}

void DebouncedAction::trigger(std::chrono::milliseconds delay, Scheduler::Action action)
{
    cancel();
    m_pending = m_scheduler->schedule(delay, [this, action = std::move(action)] {
        // Cleared before the action runs, so an action that triggers again keeps its new pending
        // id.
        m_pending = 0;
        action();
    });
}

void DebouncedAction::cancel()
{
    if (m_pending != 0) {
        m_scheduler->cancel(m_pending);
        m_pending = 0;
    }
}
