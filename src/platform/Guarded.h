#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Work that an object runs on a pool and takes back on the main thread, unless the object has gone
// meanwhile: the object is watched through a QPointer, and what comes back is dropped when it is null.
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

namespace detail {

// Logs an exception that ended a task nobody awaits, naming the owner's class.
void logFailure(const char* owner, std::exception_ptr failure);

template <typename Work> using ResultOf = std::invoke_result_t<Work>;

template <typename Work>
using Outcome = std::conditional_t<std::is_void_v<ResultOf<Work>>, bool, std::optional<ResultOf<Work>>>;

} // namespace detail

// Runs `work` on `pool`, then `then(result)` (`then()` for work without a result) on the main thread if
// `owner` still exists. Nobody awaits the task (though one may): an exception thrown by the work or by
// `then` is logged, where it would otherwise be lost with the task. Main thread.
template <typename Owner, typename Work, typename Then>
QCoro::Task<> run(QPointer<Owner> owner, QThreadPool* pool, Work work, Then then)
{
    using Result = detail::ResultOf<Work>;
    try {
        QFuture<Result> future = QtConcurrent::run(pool, std::move(work));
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
        detail::logFailure(Owner::staticMetaObject.className(), std::current_exception());
    }
}

template <typename Owner, typename Work, typename Then>
QCoro::Task<> run(Owner* owner, QThreadPool* pool, Work work, Then then)
{
    return run(QPointer<Owner>(owner), pool, std::move(work), std::move(then));
}

// Runs `work` on `pool` for a coroutine of `owner` that goes on after it: the task gives the work's result
// (for work without a result, true) if `owner` still exists once the work has ended, and nothing (false)
// if it has gone. An exception thrown by the work reaches the awaiting coroutine. Main thread.
template <typename Owner, typename Work>
QCoro::Task<detail::Outcome<Work>> result(QPointer<Owner> owner, QThreadPool* pool, Work work)
{
    using Result = detail::ResultOf<Work>;
    QFuture<Result> future = QtConcurrent::run(pool, std::move(work));
    if constexpr (std::is_void_v<Result>) {
        co_await future;
        co_return !owner.isNull();
    } else {
        Result value = co_await future;
        if (!owner)
            co_return std::nullopt;
        co_return std::optional<Result>(std::move(value));
    }
}

template <typename Owner, typename Work>
QCoro::Task<detail::Outcome<Work>> result(Owner* owner, QThreadPool* pool, Work work)
{
    return result(QPointer<Owner>(owner), pool, std::move(work));
}

} // namespace Guarded
