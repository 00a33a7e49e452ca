// A small program the hot-key test runs on a display of its own (Qt's xcb platform, which the test
// programs themselves never use). It reads commands on its standard input, one per line, and answers on its
// standard output:
//   register    grabs Ctrl+Alt+V again                  → "ready"
//   unregister  releases it                             → "ready"
//   window      shows a window of its own, which xdotool can give the focus to
//                                                       → "window <X window id>"
//   sync        waits until the X server has sent every event queued so far and they are handled
//                                                       → "synced <presses>"
//   quit        ends
// Each action run by the shortcut counts one press.
#include "interaction/HotKeyCenter.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

int presses = 0;

void answer(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void settle()
{
    // Every event sent before this reply is in the connection's queue once the reply is in.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // Queued X events first, then the actions they queued.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    if (!HotKeyCenter::isAvailable()) {
        answer("unavailable");
        return 1;
    }
    std::unique_ptr<QRasterWindow> window;
    const auto run = [&window](const QByteArray& command) {
        if (command == "register") {
            HotKeyCenter::shared().registerHotKey(
                HotKeyCenter::kKeyCodeV, HotKeyCenter::kCommandKey | HotKeyCenter::kOptionKey, [] { ++presses; });
            answer(HotKeyCenter::shared().isRegistered() ? "ready" : "refused");
        } else if (command == "unregister") {
            HotKeyCenter::shared().unregisterHotKey();
            answer("ready");
        } else if (command == "window") {
            if (!window) {
                window = std::make_unique<QRasterWindow>();
                window->resize(200, 120);
                window->show();
            }
            settle();
            answer("window " + QByteArray::number(window->winId()));
        } else if (command == "sync") {
            settle();
            answer("synced " + QByteArray::number(presses));
        } else if (command == "quit") {
            QCoreApplication::quit();
        }
    };
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            run(command);
        }
    });
    answer("started");
    return application.exec();
}
