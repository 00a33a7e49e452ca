#pragma once

#include <QCoro/QCoroTask>

#include <QPointer>

class AppState;

// The state's long tasks that a window starts and nobody awaits: they publish their progress, messages
// and results through the state, so whatever goes wrong the window stays usable and keeps what it shows;
// a failure is only logged. Nothing runs when the state has already gone.
namespace StateTasks {

QCoro::Task<> load(QPointer<AppState> state);
QCoro::Task<> rebuildIndex(QPointer<AppState> state);

} // namespace StateTasks
