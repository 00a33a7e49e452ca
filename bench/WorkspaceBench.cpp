// Reading the X11 workspace, on a private Xvfb holding 50 top-level windows of 10 processes (copies of
// `sleep`), with a stacking list and an active window as a window manager would keep them:
//
//   1. a window-list read (every window's attributes, geometry and origin, pipelined; the windows' own
//      properties are kept from the first read and followed through the server's events);
//   2. HostApps::bestRunning with no host running: the frontmost application, the /proc scan, and then
//      nothing more (with no host among the running processes, no window can name one).
// Median and p99 of 1,000 reads each; target: median under 2 ms.
#include "BenchSupport.h"
#include "bridge/HostApps.h"
#include "platform/X11Workspace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWindows = 50;
constexpr int kProcesses = 10;
constexpr int kReads = 1000;

// Asks the server for the atom with only_if_exists set to 0, so a missing name is created rather
// than refused; a failed request yields XCB_ATOM_NONE, and freeing the null reply then does
// nothing.
xcb_atom_t intern(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void report(const char* what, const std::vector<double>& samples)
{
    // The median is taken as the 0.5 percentile, and only the median decides the verdict against
    // the 2 ms target; p99 is printed for reference.
    const double median = percentile(samples, 0.5);
    std::printf("  %-22s median %6.3f ms  p99 %6.3f ms  (target median under 2 ms: %s)\n", what, median,
        percentile(samples, 0.99), median < 2 ? "met" : "missed");
}

// Each sample is one call of read in milliseconds, for example 1,250,000 ns giving 1.25 ms.
template <typename Read> std::vector<double> measure(Read read)
{
    std::vector<double> samples;
    samples.reserve(kReads);
    QElapsedTimer timer;
    for (int i = 0; i < kReads; ++i) {
        timer.start();
        read();
        samples.push_back(timer.nsecsElapsed() / 1e6);
        // Pending Qt events are handled after the timer is read, so their cost falls between
        // samples, not inside them.
        QCoreApplication::processEvents();
    }
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QProcess server;
    // With -displayfd 1, Xvfb picks a free display and writes its number and a newline to standard
    // output, which the loop below waits for.
    server.start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    QByteArray number;
    QDeadlineTimer deadline(30000);
    // Stops at the newline, at 30 s, or when Xvfb exits; only the newline counts as a start.
    while (!number.contains('\n') && !deadline.hasExpired() && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(100);
        number += server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    // Output of "7\n" becomes the display name ":7".
    const QByteArray display = ':' + number.trimmed();

    std::vector<std::unique_ptr<QProcess>> owners;
    // The sleep processes live 600 s, so every window below can carry a real, running process id.
    for (int i = 0; i < kProcesses; ++i) {
        owners.push_back(std::make_unique<QProcess>());
        owners.back()->start(QStandardPaths::findExecutable(QStringLiteral("sleep")), { QStringLiteral("600") });
        owners.back()->waitForStarted();
    }

    xcb_connection_t* client = xcb_connect(display.constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(client)).data->root;
    const xcb_atom_t pidAtom = intern(client, "_NET_WM_PID");
    const xcb_atom_t typeAtom = intern(client, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = intern(client, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t dialog = intern(client, "_NET_WM_WINDOW_TYPE_DIALOG");
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < kWindows; ++i) {
        const xcb_window_t window = xcb_generate_id(client);
        // Windows are offset 20 px right and 10 px down each, from (0,0) to (980,490).
        xcb_create_window(client, XCB_COPY_FROM_PARENT, window, root, 20 * i, 10 * i, 640, 480, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Window i belongs to process i % 10, so each of the 10 processes owns 5 windows.
        const quint32 pid = static_cast<quint32>(owners[i % kProcesses]->processId());
        xcb_change_property(client, XCB_PROP_MODE_REPLACE, window, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        // Windows 0, 5, 10 and so on are dialogs: 10 dialogs and 40 normal windows.
        const xcb_atom_t type = i % 5 == 0 ? dialog : normal;
        xcb_change_property(client, XCB_PROP_MODE_REPLACE, window, typeAtom, XCB_ATOM_ATOM, 32, 1, &type);
        // WM_CLASS holds two NUL-terminated strings; subtracting one drops the literal's extra
        // terminator, leaving 12 bytes.
        const char windowClass[] = "bench\0Bench\0";
        xcb_change_property(client, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
            sizeof(windowClass) - 1, windowClass);
        xcb_map_window(client, window);
        windows.push_back(window);
    }
    // Stacking lists run bottom to top, so the last window created is topmost and is also the one
    // made active.
    xcb_change_property(client, XCB_PROP_MODE_REPLACE, root, intern(client, "_NET_CLIENT_LIST_STACKING"),
        XCB_ATOM_WINDOW, 32, windows.size(), windows.data());
    xcb_change_property(client, XCB_PROP_MODE_REPLACE, root, intern(client, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32,
        1, &windows.back());
    // Flushed so the server holds every window and property before the workspace opens its own
    // connection and reads them.
    xcb_flush(client);

    X11Workspace workspace(display);
    HostApps hosts(workspace);
    // A count other than 50 ends the run with status 1 before any timing.
    if (workspace.windows().size() != kWindows) {
        std::fprintf(
            stderr, "expected %d windows, read %lld\n", kWindows, static_cast<long long>(workspace.windows().size()));
        return 1;
    }
    std::printf("workspace: %d windows of %d processes, %lld processes on the machine\n", kWindows, kProcesses,
        static_cast<long long>(workspace.runningApplications().size()));
    report("window list", measure([&] { return workspace.windows(); }));
    report("bestRunning", measure([&] { return hosts.bestRunning(); }));

    // The client connection is closed first, then the sleep processes, and Xvfb last.
    xcb_disconnect(client);
    for (auto& owner : owners) {
        owner->kill();
        owner->waitForFinished();
    }
    server.terminate();
    server.waitForFinished();
    return 0;
}
