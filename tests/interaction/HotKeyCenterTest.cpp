// The global shortcut: its key table, its absence where nothing can be grabbed, and, on a private X
// server driven by xdotool, one action per physical press of Ctrl+Alt+V whatever NumLock says.
#include "interaction/HotKeyCenter.h"

#include "Eventually.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <optional>

namespace {

// The probe program on the test's display, spoken to a line at a time.
class Probe {
public:
    explicit Probe(const QByteArray& display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(GLYPHORA_HOTKEY_PROBE), QStringList());
        m_process.waitForStarted(kEventuallyMs);
    }
    ~Probe()
    {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kEventuallyMs))
            m_process.kill();
    }

    QByteArray line()
    {
        QDeadlineTimer deadline(kEventuallyMs);
        while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(100);
        return m_process.readLine().trimmed();
    }
    QByteArray command(const QByteArray& text)
    {
        m_process.write(text + '\n');
        return line();
    }
    // The presses counted once everything sent so far has been handled.
    int presses()
    {
        const QByteArray answer = command("sync");
        return answer.startsWith("synced ") ? answer.mid(7).toInt() : -1;
    }

private:
    QProcess m_process;
};

// Runs xdotool on the display and waits for it: every event it sends has reached the server when it ends.
bool xdotool(const QByteArray& display, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(kEventuallyMs) && process.exitCode() == 0;
}

// A private X server for the probes, when the machine has one and xdotool to type on it.
class HotKeyOnAnXServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        server.emplace();
        display = server->displayName();
        ASSERT_FALSE(display.isEmpty());
    }

    std::optional<XvfbServer> server;
    QByteArray display;
};

} // namespace

TEST(HotKeyCenter, theDesignsKeysMapToX)
{
    EXPECT_EQ(HotKeyCenter::keysym(HotKeyCenter::kKeyCodeV), quint32('v'));
    EXPECT_EQ(HotKeyCenter::keysym(0x0B), quint32('b'));
    EXPECT_EQ(HotKeyCenter::keysym(0x00), quint32('a'));
    EXPECT_EQ(HotKeyCenter::keysym(0x0A), 0u); // not a letter or digit of the table
    EXPECT_EQ(HotKeyCenter::xModifiers(HotKeyCenter::kCommandKey | HotKeyCenter::kOptionKey),
        quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    EXPECT_EQ(HotKeyCenter::xModifiers(HotKeyCenter::kShiftKey | HotKeyCenter::kControlKey),
        quint16(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4));
}

// A server that fell behind once stamped a release and the next press typed after it with one millisecond:
// that press was taken for the key repeating, and did nothing.
TEST(HotKeyCenter, aPressTypedInTheMillisecondOfTheLastReleaseIsANewPress)
{
    using Stroke = HotKeyCenter::Stroke;
    constexpr quint16 held = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    constexpr quint16 numLock = XCB_MOD_MASK_2;
    const struct {
        const char* what;
        bool down;
        std::optional<Stroke> lastRelease;
        Stroke press;
        bool repeat;
    } cases[] = {
        { "the first press", false, std::nullopt, { 0, held }, false },
        { "held, with detectable repeats", true, Stroke { 1000, held }, { 1040, held }, true },
        { "held, repeating as release-press pairs", false, Stroke { 1040, held }, { 1040, held }, true },
        { "held with NumLock on", false, Stroke { 1040, held | numLock }, { 1040, held | numLock }, true },
        { "typed again later", false, Stroke { 1000, 0 }, { 1020, held }, false },
        { "typed again in the release's millisecond", false, Stroke { 1000, 0 }, { 1000, held }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HotKeyCenter::isRepeat(c.down, c.lastRelease, c.press), c.repeat);
    }
}

TEST(HotKeyCenter, withoutX11NothingIsGrabbed)
{
    // The test programs run on the offscreen platform.
    EXPECT_FALSE(HotKeyCenter::isAvailable());
    int runs = 0;
    HotKeyCenter::shared().registerHotKey(HotKeyCenter::kKeyCodeV, 0x0900, [&] { ++runs; });
    EXPECT_FALSE(HotKeyCenter::shared().isRegistered());
    EXPECT_EQ(HotKeyCenter::shared().registration(), HotKeyCenter::Registration::none);
    HotKeyCenter::shared().unregisterHotKey();
    EXPECT_EQ(runs, 0);
}

TEST_F(HotKeyOnAnXServer, aKeyAnotherProgramHoldsIsReportedRefusedAndNothingOfItIsKept)
{
    Probe holder(display);
    Probe second(display);
    ASSERT_EQ(holder.line(), QByteArray("started"));
    ASSERT_EQ(second.line(), QByteArray("started"));
    ASSERT_EQ(holder.command("register"), QByteArray("ready"));
    EXPECT_EQ(second.command("register"), QByteArray("refused"));
    // The key still reaches the program that holds it, and only that one.
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+v" }));
    EXPECT_EQ(holder.presses(), 1);
    EXPECT_EQ(second.presses(), 0);

    // Once the other program lets it go, a new registration takes it.
    ASSERT_EQ(holder.command("unregister"), QByteArray("ready"));
    EXPECT_EQ(second.command("register"), QByteArray("ready"));
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+v" }));
    EXPECT_EQ(second.presses(), 1);
    EXPECT_EQ(holder.presses(), 1);
}

TEST_F(HotKeyOnAnXServer, ctrlAltVActsOncePerPressOnAnXServer)
{
    Probe probe(display);
    ASSERT_EQ(probe.line(), QByteArray("started"));
    // Registering three times leaves one grab and one action.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(probe.command("register"), QByteArray("ready"));

    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+v" }));
    EXPECT_EQ(probe.presses(), 1);
    // Another letter does nothing.
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+b" }));
    EXPECT_EQ(probe.presses(), 1);
    // V without Alt does nothing either.
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+v" }));
    EXPECT_EQ(probe.presses(), 1);
    // With NumLock on.
    ASSERT_TRUE(xdotool(display, { "key", "Num_Lock", "key", "ctrl+alt+v", "key", "Num_Lock" }));
    EXPECT_EQ(probe.presses(), 2);
    // Held down long enough to repeat: one press.
    ASSERT_TRUE(xdotool(display, { "keydown", "ctrl+alt+v", "sleep", "1.2", "keyup", "ctrl+alt+v" }));
    EXPECT_EQ(probe.presses(), 3);
    // Two presses, two actions.
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+v", "key", "ctrl+alt+v" }));
    EXPECT_EQ(probe.presses(), 5);

    // Released, the key does nothing; grabbed again, it acts again.
    ASSERT_EQ(probe.command("unregister"), QByteArray("ready"));
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+v" }));
    EXPECT_EQ(probe.presses(), 5);
    ASSERT_EQ(probe.command("register"), QByteArray("ready"));
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+v" }));
    EXPECT_EQ(probe.presses(), 6);
}

// The press activates the grab on the root window; while a window of the program has the focus, the grab's
// owner events send the release to that window instead. That release once went unseen, the key stayed
// "down" and the next press was taken for a repeat: every other press did nothing.
TEST_F(HotKeyOnAnXServer, everyPressActsOnceWhicheverWindowHasTheFocusWhenReleasesReachTheProgramsWindow)
{
    Probe glyphora(display);
    Probe other(display);
    ASSERT_EQ(glyphora.line(), QByteArray("started"));
    ASSERT_EQ(other.line(), QByteArray("started"));
    ASSERT_EQ(glyphora.command("register"), QByteArray("ready"));
    const QByteArray ownWindow = glyphora.command("window").mid(7);
    const QByteArray otherWindow = other.command("window").mid(7);
    ASSERT_FALSE(ownWindow.isEmpty());
    ASSERT_FALSE(otherWindow.isEmpty());

    // Twice in a row each way, and each way after the other.
    const QByteArray order[] = { ownWindow, ownWindow, otherWindow, otherWindow, ownWindow, otherWindow, ownWindow };
    int expected = 0;
    for (const QByteArray& window : order) {
        SCOPED_TRACE(window == ownWindow ? "the program's window in front" : "another program's window in front");
        ASSERT_TRUE(xdotool(display, { "windowfocus", "--sync", QString::fromLatin1(window) }));
        ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+v" }));
        EXPECT_EQ(glyphora.presses(), ++expected);
    }
    // Released in the other order, V after the modifiers, with the program in front.
    ASSERT_TRUE(xdotool(display, { "windowfocus", "--sync", QString::fromLatin1(ownWindow) }));
    ASSERT_TRUE(xdotool(display, { "keydown", "ctrl+alt+v", "keyup", "ctrl", "keyup", "alt", "keyup", "v" }));
    EXPECT_EQ(glyphora.presses(), ++expected);
    ASSERT_TRUE(xdotool(display, { "key", "ctrl+alt+v" }));
    EXPECT_EQ(glyphora.presses(), ++expected);
    EXPECT_EQ(other.presses(), 0);
}
