#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>

#include <QtGlobal>

// Every wait and debounce in the program goes through one Scheduler, so tests can run them on
// virtual time (tests/support/FakeScheduler) instead of sleeping. Actions run on the main thread.
class Scheduler {
public:
    using TimerId = quint64;
    using Action = std::function<void()>;

    virtual ~Scheduler() = default;

    // Runs the action once after the delay, unless cancelled first. Ids are never 0.
    virtual TimerId schedule(std::chrono::milliseconds delay, Action action) = 0;
    // Cancelling an id that already ran or was cancelled does nothing.
    virtual void cancel(TimerId id) = 0;
    // Milliseconds on this scheduler's clock (wall clock or virtual time).
    virtual qint64 nowMs() const = 0;

    // co_await scheduler.sleep(delay): resumes the awaiting coroutine after the delay.
    QCoro::Task<> sleep(std::chrono::milliseconds delay);
};

// The scheduler of the running program, over single-shot QTimers on the main thread.
Scheduler& realScheduler();

// A pending action that a new request replaces: trigger() cancels what was pending and schedules again.
class DebouncedAction {
public:
    explicit DebouncedAction(Scheduler& scheduler)
        : m_scheduler(&scheduler)
    {
    }
    ~DebouncedAction() { cancel(); }
    DebouncedAction(const DebouncedAction&) = delete;
    DebouncedAction& operator=(const DebouncedAction&) = delete;

    void trigger(std::chrono::milliseconds delay, Scheduler::Action action);
    void cancel();
    bool isPending() const { return m_pending != 0; }

private:
    Scheduler* m_scheduler;
    Scheduler::TimerId m_pending = 0;
};
