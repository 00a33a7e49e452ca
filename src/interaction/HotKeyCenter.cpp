#include "interaction/HotKeyCenter.h"

#include "platform/MainThread.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr quint32 kNumLockKeysym = 0xff7f;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

struct KeyEntry {
    quint32 keyCode;
    char character;
};

// The ANSI key positions of the letters and digits, as the design's virtual key codes number them.
constexpr KeyEntry kKeys[] = {
    { 0x00, 'a' },
    { 0x01, 's' },
    { 0x02, 'd' },
    { 0x03, 'f' },
    { 0x04, 'h' },
    { 0x05, 'g' },
    { 0x06, 'z' },
    { 0x07, 'x' },
    { 0x08, 'c' },
    { 0x09, 'v' },
    { 0x0B, 'b' },
    { 0x0C, 'q' },
    { 0x0D, 'w' },
    { 0x0E, 'e' },
    { 0x0F, 'r' },
    { 0x10, 'y' },
    { 0x11, 't' },
    { 0x12, '1' },
    { 0x13, '2' },
    { 0x14, '3' },
    { 0x15, '4' },
    { 0x16, '6' },
    { 0x17, '5' },
    { 0x19, '9' },
    { 0x1A, '7' },
    { 0x1C, '8' },
    { 0x1D, '0' },
    { 0x1F, 'o' },
    { 0x20, 'u' },
    { 0x22, 'i' },
    { 0x23, 'p' },
    { 0x25, 'l' },
    { 0x26, 'j' },
    { 0x28, 'k' },
    { 0x2D, 'n' },
    { 0x2E, 'm' },
};

// Each key code whose unshifted key sym is `keysym`, and the modifier bit that NumLock sets.
struct KeyboardFacts {
    QList<quint8> keyCodes;
    quint16 numLockMask = 0;
};

KeyboardFacts keyboardFacts(xcb_connection_t* c, quint32 keysym)
{
    KeyboardFacts facts;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const quint8 first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto mappingCookie = xcb_get_keyboard_mapping(c, first, count);
    const auto modifierCookie = xcb_get_modifier_mapping(c);

    QList<quint8> numLockCodes;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(c, mappingCookie, nullptr));
    if (mapping) {
        const int perCode = mapping->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
        for (int code = 0; perCode > 0 && (code + 1) * perCode <= length; ++code) {
            const xcb_keysym_t unshifted = syms[code * perCode];
            if (unshifted == keysym)
                facts.keyCodes.append(static_cast<quint8>(first + code));
            for (int column = 0; column < perCode; ++column) {
                if (syms[code * perCode + column] == kNumLockKeysym)
                    numLockCodes.append(static_cast<quint8>(first + code));
            }
        }
    }
    Reply<xcb_get_modifier_mapping_reply_t> modifiers(xcb_get_modifier_mapping_reply(c, modifierCookie, nullptr));
    if (modifiers) {
        const int perModifier = modifiers->keycodes_per_modifier;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                if (code != 0 && numLockCodes.contains(code))
                    facts.numLockMask |= static_cast<quint16>(1u << modifier);
            }
        }
    }
    return facts;
}

} // namespace

HotKeyCenter& HotKeyCenter::shared()
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    // Kept for the life of the process: the native event filter must outlive every event.
    static HotKeyCenter* const instance = new HotKeyCenter;
    return *instance;
}

bool HotKeyCenter::isAvailable()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection();
}

quint32 HotKeyCenter::keysym(quint32 keyCode)
{
    for (const KeyEntry& entry : kKeys) {
        if (entry.keyCode == keyCode)
            return static_cast<quint32>(entry.character);
    }
    return 0;
}

quint16 HotKeyCenter::xModifiers(quint32 modifiers)
{
    quint16 mask = 0;
    if (modifiers & kCommandKey)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kShiftKey)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & kOptionKey)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & kControlKey)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

void HotKeyCenter::registerHotKey(quint32 keyCode, quint32 modifiers, Action action)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    ungrab();
    m_action = std::move(action);
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const quint32 sym = keysym(keyCode);
    if (!x11 || !x11->connection() || sym == 0) {
        setRegistration(Registration::none);
        return;
    }
    m_connection = x11->connection();
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    if (!m_filterInstalled) {
        qGuiApp->installNativeEventFilter(this);
        m_filterInstalled = true;
    }

    const KeyboardFacts facts = keyboardFacts(m_connection, sym);
    m_keyCodes = facts.keyCodes;
    m_modifiers = xModifiers(modifiers);
    m_ignoredModifiers = XCB_MOD_MASK_LOCK | facts.numLockMask;
    QList<quint16> variants { 0, XCB_MOD_MASK_LOCK };
    if (facts.numLockMask != 0)
        variants += { facts.numLockMask, static_cast<quint16>(facts.numLockMask | XCB_MOD_MASK_LOCK) };

    QList<std::pair<Grab, xcb_void_cookie_t>> requests;
    for (const quint8 code : std::as_const(m_keyCodes)) {
        for (const quint16 variant : std::as_const(variants)) {
            const quint16 mask = m_modifiers | variant;
            requests.append({ Grab { code, mask },
                xcb_grab_key_checked(m_connection, 1, m_root, mask, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC) });
        }
    }
    bool refused = false;
    for (const auto& [grab, cookie] : std::as_const(requests)) {
        // A refused grab is BadAccess: another client holds the combination.
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            std::free(error);
            refused = true;
        } else {
            m_grabs.append(grab);
        }
    }
    m_down = false;
    if (refused) {
        ungrab();
        setRegistration(Registration::refused);
        return;
    }
    // No key of this keyboard makes the letter: nothing to grab, and nobody refused anything.
    setRegistration(m_grabs.isEmpty() ? Registration::none : Registration::grabbed);
}

void HotKeyCenter::setRegistration(Registration registration)
{
    if (registration == m_registration)
        return;
    m_registration = registration;
    emit registrationChanged();
}

void HotKeyCenter::unregisterHotKey()
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    ungrab();
    m_action = nullptr;
    setRegistration(Registration::none);
}

void HotKeyCenter::ungrab()
{
    if (m_connection && !m_grabs.isEmpty()) {
        // Checked requests wait for the server's answer: once this returns, the key is free for another
        // program, which a flush alone does not promise (the server may still hold the requests unread).
        QList<xcb_void_cookie_t> requests;
        for (const Grab& grab : std::as_const(m_grabs))
            requests.append(xcb_ungrab_key_checked(m_connection, grab.keyCode, m_root, grab.modifiers));
        for (const xcb_void_cookie_t cookie : std::as_const(requests))
            std::free(xcb_request_check(m_connection, cookie));
    }
    m_grabs.clear();
    m_keyCodes.clear();
    m_down = false;
    m_lastRelease.reset();
}

bool HotKeyCenter::isRepeat(bool down, const std::optional<Stroke>& lastRelease, const Stroke& press)
{
    return down || (lastRelease && lastRelease->time == press.time && lastRelease->state == press.state);
}

bool HotKeyCenter::matches(quint8 keyCode, quint16 state) const
{
    constexpr quint16 kModifierBits = 0xff;
    return m_keyCodes.contains(keyCode) && (state & kModifierBits & ~m_ignoredModifiers) == m_modifiers;
}

bool HotKeyCenter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_grabs.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & ~0x80;
    if (type == XCB_KEY_PRESS) {
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (press->event != m_root || !matches(press->detail, press->state))
            return false;
        const bool repeat = isRepeat(m_down, m_lastRelease, Stroke { press->time, press->state });
        m_down = true;
        if (!repeat) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_action)
                        m_action();
                },
                Qt::QueuedConnection);
        }
        return true;
    }
    if (type == XCB_KEY_RELEASE) {
        const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event);
        if (!m_keyCodes.contains(release->detail))
            return false;
        // The press activated the grab, which lasts until this release. The grab is made with owner
        // events on, so while one of our windows has the focus the release goes to that window, not to
        // the root that got the press: it ends the press wherever it lands. Qt never saw that press, so
        // the release is ours too. A release on our window with no press of ours is plain typing.
        if (release->event != m_root && !m_down)
            return false;
        m_down = false;
        m_lastRelease = Stroke { release->time, release->state };
        return true;
    }
    return false;
}
