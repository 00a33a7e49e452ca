/*
 * Each task wraps a LibraryState coroutine in logFailure, which returns at once for a vanished
 * library, awaits the member, and logs any std::exception with qWarning instead of passing it on.
 */
#include "app/StateTasks.h"

#include "app/LibraryState.h"

#include <exception>

namespace {

QCoro::Task<> logFailure(QPointer<LibraryState> library, QCoro::Task<> (LibraryState::*task)(), const char* what)
{
    if (!library)
        co_return;
    try {
        // Only exceptions derived from std::exception are caught and logged here.
        co_await (library.data()->*task)();
    } catch (const std::exception& error) {
        qWarning("%s failed: %s", what, error.what());
    }
}

} // namespace

namespace StateTasks {

QCoro::Task<> load(QPointer<LibraryState> library)
{
    return logFailure(std::move(library), &LibraryState::load, "Loading the library");
}

QCoro::Task<> rebuildIndex(QPointer<LibraryState> library)
{
    return logFailure(std::move(library), &LibraryState::rebuildIndex, "Rebuilding the index");
}

} // namespace StateTasks
