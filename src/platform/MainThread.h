#pragma once

#include <QtGlobal>

// The check behind the "main thread only" contracts the headers state: such a function starts with
// GLYPHORA_ASSERT_MAIN_THREAD(). A build with assertions (the sanitizer build) stops at the first call
// from another thread and names the function; a build without them compiles the line to nothing.
namespace MainThread {

// The thread of the application object; before there is one, the process's first thread.
bool isCurrent();
[[noreturn]] void violated(const char* function);

} // namespace MainThread

#ifdef NDEBUG
#define GLYPHORA_ASSERT_MAIN_THREAD() static_cast<void>(0)
#else
#define GLYPHORA_ASSERT_MAIN_THREAD()                                                                                  \
    (MainThread::isCurrent() ? static_cast<void>(0) : MainThread::violated(Q_FUNC_INFO))
#endif
