#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

struct xcb_connection_t;

// The program's one system-wide shortcut. Callers name it as the design does, with a virtual key code of
// the ANSI keyboard (9 is V) and a modifier mask (0x0100 Command, 0x0200 Shift, 0x0800 Option, 0x1000
// Control); here Command is Ctrl, Option is Alt and Control is Super, so 9 with 0x0900 is Ctrl+Alt+V.
//
// On X11 the key is grabbed on the root window through Qt's own connection, once per combination of the
// Lock and NumLock states, so the shortcut works whatever those say. When the server refuses one of those
// grabs (another program holds the key), none is kept and registration() says so: a shortcut that works
// only while NumLock is off would look broken. A native event filter sees the
// presses; each physical press runs the action once, queued to the main thread after the event: the key
// repeating while held down runs nothing more. The press always reaches the root window, but its release
// reaches whichever of our windows has the focus (the grab keeps owner events on, so the program's own
// windows go on getting their modifier releases): a release ends the press wherever it lands. Elsewhere (Wayland,
// offscreen) nothing is grabbed and isAvailable() is false. Main thread only; one instance for the process, never
// destroyed.
class HotKeyCenter : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    // What the last registration came to: nothing grabbed (none asked for, released, or no X11), the key
    // grabbed, or the key refused because another program holds it.
    enum class Registration { none, grabbed, refused };

    static constexpr quint32 kKeyCodeV = 9;
    static constexpr quint32 kCommandKey = 0x0100;
    static constexpr quint32 kShiftKey = 0x0200;
    static constexpr quint32 kOptionKey = 0x0800;
    static constexpr quint32 kControlKey = 0x1000;

    static HotKeyCenter& shared();

    // Whether shortcuts can be grabbed on this platform.
    static bool isAvailable();

    // Replaces the registration: the previous key is released first, then this one grabbed. A key code
    // the table does not know, or an unavailable platform, leaves no shortcut (the action is kept).
    void registerHotKey(quint32 keyCode, quint32 modifiers, Action action);
    // Releases the key and forgets the action.
    void unregisterHotKey();
    // Whether a key is grabbed now.
    bool isRegistered() const { return !m_grabs.isEmpty(); }
    Registration registration() const { return m_registration; }
    // Whether an action is registered (grabbed or not).
    bool hasAction() const { return static_cast<bool>(m_action); }

    // A press or a release of the grabbed key: its server time and the modifier and button state before it.
    struct Stroke {
        quint32 time = 0;
        quint16 state = 0;
    };
    // Whether a press is the key repeating while held rather than a new press. A held key repeats as
    // presses alone when the connection asked for detectable repeats (the key is still down), else as
    // release-press pairs the server makes at once: one time stamp, and the state the key is held in.
    // The time stamp alone does not tell them: a server that falls behind stamps a release and the next
    // press typed after it with the same millisecond, though the modifiers went up and down between them.
    static bool isRepeat(bool down, const std::optional<Stroke>& lastRelease, const Stroke& press);

    // The X keysym of an ANSI virtual key code; 0 for a key the table does not know.
    static quint32 keysym(quint32 keyCode);
    // The X modifier mask of a modifier mask in the design's terms.
    static quint16 xModifiers(quint32 modifiers);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void registrationChanged();

private:
    struct Grab {
        quint8 keyCode;
        quint16 modifiers;
    };

    HotKeyCenter() = default;
    void ungrab();
    void setRegistration(Registration registration);
    bool matches(quint8 keyCode, quint16 state) const;

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    bool m_filterInstalled = false;
    Action m_action;
    QList<quint8> m_keyCodes; // every key that produces the key sym
    quint16 m_modifiers = 0;
    quint16 m_ignoredModifiers = 0; // Lock and NumLock
    QList<Grab> m_grabs;
    Registration m_registration = Registration::none;
    bool m_down = false;
    std::optional<Stroke> m_lastRelease;
};
