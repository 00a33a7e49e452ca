#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Work that an object runs on a pool and takes back on the main thread, unless the object has gone
// meanwhile: the object is watched through a QPointer, and what comes back is dropped when it is null.
//
// Work that fails (throws) is the owner's to answer as much as work that succeeds: each helper takes a
// failure handler, with no default, so every owner says how it leaves its busy state and where it shows
// what failed. The handler runs on the main thread, only while the owner exists, and the failure is also
// logged, naming the owner's class.
//
// GCC 12 destroys the temporaries of a co_await expression twice: a future awaited in place
// (`co_await QtConcurrent::run(...)`) is released once too often, and so is a lambda with captures made
// in the awaited expression, which corrupts the heap long before anything crashes. So every future is
// awaited as a named local, and these helpers hold the future and the work in their own frame: a caller
// of run() awaits nothing, and a caller of result() awaits the task it returns as a named local
// (`auto reading = Guarded::result(...); auto found = co_await reading;`), never in place.
//
// Both start the work at once and resume on the main thread in the same turn of the event loop as a
// future awaited by hand would; work that has already ended by the time it is awaited resumes at once.
namespace Guarded {

// Why work ended without its result: the words of the exception that ended it, for the owner to show
// after its own sentence ("… impossible : %1").
struct Failure {
    QString reason;
};

// The words of an exception, unwrapped from the pool's wrapper when it wraps one.
QString reasonOf(std::exception_ptr failure);

// While it lives, the work of owners of one class fails before it begins, as work that throws does: the
// tests of each owner's way back from a failure, where the owner takes no seam of its own. One at a time.
class InjectedFailure {
public:
    explicit InjectedFailure(const char* ownerClass);
    ~InjectedFailure();
    InjectedFailure(const InjectedFailure&) = delete;
    InjectedFailure& operator=(const InjectedFailure&) = delete;
};

namespace detail {

// Logs a failure, naming the owner's class, and gives it as the owner is told it.
Failure noteFailure(const char* owner, std::exception_ptr failure);

// Throws when an InjectedFailure names this owner's class. Any thread.
void failIfInjected(const char* owner);

template <typename Work> using ResultOf = std::invoke_result_t<Work>;

template <typename Work>
using Outcome = std::conditional_t<std::is_void_v<ResultOf<Work>>, bool, std::optional<ResultOf<Work>>>;

template <typename Owner, typename Work> auto checked(Work work)
{
    return [work = std::move(work)]() mutable -> ResultOf<Work> {
        failIfInjected(Owner::staticMetaObject.className());
        return work();
    };
}

template <typename Failed> void tell(const char* owner, Failed& failed, const Failure& failure)
{
    try {
        failed(failure);
    } catch (...) {
        noteFailure(owner, std::current_exception());
    }
}

} // namespace detail

// Runs `work` on `pool`, then `then(result)` (`then()` for work without a result) on the main thread if
// `owner` still exists. When the work or `then` throws, `failed(failure)` runs instead, on the main thread
// and only while `owner` exists. Nobody awaits the task (though one may). Main thread.
template <typename Owner, typename Work, typename Then, typename Failed>
QCoro::Task<> run(QPointer<Owner> owner, QThreadPool* pool, Work work, Then then, Failed failed)
{
    static_assert(std::is_invocable_v<Failed&, const Failure&>, "the failure handler takes a Guarded::Failure");
    using Result = detail::ResultOf<Work>;
    const char* className = Owner::staticMetaObject.className();
    std::exception_ptr thrown;
    try {
        QFuture<Result> future = QtConcurrent::run(pool, detail::checked<Owner>(std::move(work)));
        if constexpr (std::is_void_v<Result>) {
            co_await future;
            if (owner)
                then();
        } else {
            Result result = co_await future;
            if (owner)
                then(std::move(result));
        }
    } catch (...) {
        thrown = std::current_exception();
    }
    if (!thrown)
        co_return;
    const Failure failure = detail::noteFailure(className, std::move(thrown));
    if (owner)
        detail::tell(className, failed, failure);
}

template <typename Owner, typename Work, typename Then, typename Failed>
QCoro::Task<> run(Owner* owner, QThreadPool* pool, Work work, Then then, Failed failed)
{
    return run(QPointer<Owner>(owner), pool, std::move(work), std::move(then), std::move(failed));
}

// Runs `work` on `pool` for a coroutine of `owner` that goes on after it: the task gives the work's result
// (for work without a result, true) if `owner` still exists once the work has ended, and nothing (false)
// if it has gone or the work failed. A failure first goes to `failed(failure)` while `owner` exists, so
// the awaiting coroutine only has to stop; no exception reaches it. Main thread.
template <typename Owner, typename Work, typename Failed>
QCoro::Task<detail::Outcome<Work>> result(QPointer<Owner> owner, QThreadPool* pool, Work work, Failed failed)
{
    static_assert(std::is_invocable_v<Failed&, const Failure&>, "the failure handler takes a Guarded::Failure");
    using Result = detail::ResultOf<Work>;
    const char* className = Owner::staticMetaObject.className();
    std::exception_ptr thrown;
    detail::Outcome<Work> outcome {};
    try {
        QFuture<Result> future = QtConcurrent::run(pool, detail::checked<Owner>(std::move(work)));
        if constexpr (std::is_void_v<Result>) {
            co_await future;
            outcome = !owner.isNull();
        } else {
            Result value = co_await future;
            if (owner)
                outcome.emplace(std::move(value));
        }
    } catch (...) {
        thrown = std::current_exception();
    }
    if (thrown) {
        const Failure failure = detail::noteFailure(className, std::move(thrown));
        if (owner)
            detail::tell(className, failed, failure);
    }
    co_return outcome;
}

template <typename Owner, typename Work, typename Failed>
QCoro::Task<detail::Outcome<Work>> result(Owner* owner, QThreadPool* pool, Work work, Failed failed)
{
    return result(QPointer<Owner>(owner), pool, std::move(work), std::move(failed));
}

} // namespace Guarded
