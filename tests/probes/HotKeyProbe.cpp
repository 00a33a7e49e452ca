// A small program the hot-key test runs on a display of its own (Qt's xcb platform, which the test
// programs themselves never use). It reads commands on its standard input, one per line, and answers on its
// standard output:
//   register    grabs Ctrl+Alt+V again                  → "ready"
//   unregister  releases it                             → "ready"
//   window      shows a window of its own, which xdotool can give the focus to
//                                                       → "window <X window id>"
//   sync        waits until every event the X server sent before it has been handled, and the actions
//               they queued have run                    → "synced <presses>"
//   quit        ends
// Each action run by the shortcut counts one press.
#include "interaction/HotKeyCenter.h"

#include <QAbstractNativeEventFilter>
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

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// A message the probe sends itself through the X server. The server puts it after every event it had
// sent before, and Qt hands events to the native filters in that order: once the marker has been seen,
// so have all of those. A round trip alone does not say as much: it proves the events arrived on the
// connection, but Qt's reader thread may not have queued them for the main thread yet.
class SyncMarker final : public QAbstractNativeEventFilter {
public:
    SyncMarker()
    {
        xcb_connection_t* c = connection();
        m_window = xcb_generate_id(c);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        static constexpr char kName[] = "GLYPHORA_PROBE_SYNC";
        const auto cookie = xcb_intern_atom(c, 0, sizeof kName - 1, kName);
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr)) {
            m_atom = reply->atom;
            std::free(reply);
        }
        qGuiApp->installNativeEventFilter(this);
    }

    // Returns once every event sent before the marker has been through the native filters.
    void passThrough()
    {
        xcb_connection_t* c = connection();
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window;
        message.type = m_atom;
        message.data.data32[0] = ++m_sent;
        // With no event mask the server gives the event to the window's creator: this probe.
        xcb_send_event(c, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        while (m_seen != m_sent && !xcb_connection_has_error(c))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->window != m_window || client->type != m_atom)
            return false;
        m_seen = client->data.data32[0];
        return true;
    }

private:
    xcb_window_t m_window = 0;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    quint32 m_sent = 0;
    quint32 m_seen = 0;
};

void settle(SyncMarker& marker)
{
    marker.passThrough();
    // The shortcut's actions, queued to the main thread by the presses the marker came after.
    QCoreApplication::sendPostedEvents();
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
    SyncMarker marker;
    std::unique_ptr<QRasterWindow> window;
    const auto run = [&window, &marker](const QByteArray& command) {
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
            settle(marker);
            answer("window " + QByteArray::number(window->winId()));
        } else if (command == "sync") {
            settle(marker);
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
