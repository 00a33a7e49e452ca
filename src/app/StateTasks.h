#pragma once

#include <QCoro/QCoroTask>

#include <QPointer>

class LibraryState;

// The library's long tasks that a window starts and nobody awaits: they publish their progress, messages
// and results through the state, so whatever goes wrong the window stays usable and keeps what it shows;
// a failure is only logged. Nothing runs when the library has already gone.
namespace StateTasks {

QCoro::Task<> load(QPointer<LibraryState> library);
QCoro::Task<> rebuildIndex(QPointer<LibraryState> library);

} // namespace StateTasks
