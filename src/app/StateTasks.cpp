#include "app/StateTasks.h"

#include "app/AppState.h"
#include "app/LibraryState.h"

#include <exception>

namespace {

QCoro::Task<> logFailure(QPointer<AppState> state, QCoro::Task<> (LibraryState::*task)(), const char* what)
{
    if (!state)
        co_return;
    try {
        co_await (state->library().*task)();
    } catch (const std::exception& error) {
        qWarning("%s failed: %s", what, error.what());
    }
}

} // namespace

namespace StateTasks {

QCoro::Task<> load(QPointer<AppState> state)
{
    return logFailure(std::move(state), &LibraryState::load, "Loading the library");
}

QCoro::Task<> rebuildIndex(QPointer<AppState> state)
{
    return logFailure(std::move(state), &LibraryState::rebuildIndex, "Rebuilding the index");
}

} // namespace StateTasks
