/*
 * Turns SIGTERM and SIGINT into a `quitRequested` signal on the Qt thread through a self-pipe.
 * `catchEarly` makes the pipe, installs the handlers and keeps the actions they replaced. The
 * constructor calls it and then watches the pipe's read end. The destructor puts the old actions
 * back and closes the pipe, so a later `catchEarly` starts anew.
 */
#include "platform/QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

// `g_previous[i]` holds the replaced action of `kSignals[i]`, so both share this order.
constexpr std::array kSignals { SIGTERM, SIGINT };

int g_pipe[2] = { -1, -1 };
struct sigaction g_previous[kSignals.size()];

// Only async-signal-safe calls: one write of one byte, errno kept for the interrupted code.
void onSignal(int signal)
{
    const int saved = errno;
    const char number = char(signal);
    // The pipe is non-blocking: when it is full the byte is dropped rather than the handler
    // waiting.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

} // namespace

void QuitSignals::catchEarly()
{
    // A second call does nothing, so `g_previous` keeps the actions in place before the first
    // call.
    if (g_pipe[0] >= 0)
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    for (size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction action { };
        action.sa_handler = &onSignal;
        sigemptyset(&action.sa_mask);
        // With `SA_RESTART`, a system call interrupted by the signal resumes instead of failing
        // with `EINTR`.
        action.sa_flags = SA_RESTART;
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    }
}

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent)
{
    catchEarly();
    if (g_pipe[0] < 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::readSignals()
{
    char number = 0;
    // Every queued byte emits once; the non-blocking read fails as soon as the pipe is empty,
    // ending the loop.
    while (::read(g_pipe[0], &number, 1) == 1)
        emit quitRequested(int(number));
}
