// Applying a face to a host: the filled scripts and their Apple Event sources (golden files under
// tests/fixtures/bridge; GLYPHORA_UPDATE_GOLDEN=1 rewrites them), names that must reach the host
// unchanged, and the sequencing of the hook, the waits and the single resend on virtual time.
#include "bridge/HostApps.h"
#include "bridge/HostBridge.h"
#include "core/FontIndexer.h"
#include "platform/FontSystem.h"

#include "Eventually.h"
#include "FakeHostScriptRunner.h"
#include "FakeScheduler.h"
#include "FakeWorkspace.h"
#include "Sandbox.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

using Outcome = AppleEventRunner::Outcome;
using Result = HostBridge::ApplyResult;
using Preflight = HostBridge::Preflight;

// Every Photoshop apply must leave this value in glyphoraUndoName, whatever the font name holds.
const QString kUndoName = QStringLiteral("Glyphora : changer la police");

// Reads the fixture font through the platform font system. An empty record is returned if the file
// yields no descriptor or extraction fails, so the caller's name assertion reports the failure.
FontRecord quoteRecord()
{
    const QList<FontDescriptor> descriptors
        = FontSystem::descriptorsOfFile(Sandbox::fixture(QStringLiteral("ps-name-with-quote.ttf")));
    if (descriptors.isEmpty())
        return {};
    return FontIndexer::extract(descriptors.first()).value_or(FontRecord {});
}

// A minimal record in which only the PostScript name varies between tests.
FontRecord namedRecord(const QString& postScriptName)
{
    FontRecord record;
    record.postScriptName = postScriptName;
    record.family = QStringLiteral("Glyphora Plain");
    record.style = QStringLiteral("Regular");
    return record;
}

// The contents of the string literal that starts at `quote` (a double quote), escapes decoded: AppleScript
// knows \\, \" and \n; ExtendScript also \', \r and \uXXXX.
QString decodeLiteral(const QString& text, qsizetype quote, qsizetype* end = nullptr)
{
    QString decoded;
    qsizetype i = quote + 1;
    for (; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
        if (text[i] != QLatin1Char('\\')) {
            decoded += text[i];
            continue;
        }
        // A backslash consumes the character after it. \n and \r become control characters; any
        // other escaped character, such as \\, \" or \', decodes to itself.
        const QChar next = text[++i];
        if (next == QLatin1Char('n'))
            decoded += QLatin1Char('\n');
        else if (next == QLatin1Char('r'))
            decoded += QLatin1Char('\r');
        else if (next == QLatin1Char('u')) {
            decoded += QChar(text.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else
            decoded += next;
    }
    // `end` receives the index of the closing quote, or the text length if the literal never
    // closes.
    if (end)
        *end = i;
    return decoded;
}

// The ExtendScript a recorded Apple Event source carries.
QString scriptOf(const QString& source)
{
    // Only the first `do javascript` command is decoded; a source without one yields an empty
    // script.
    const qsizetype command = source.indexOf(QLatin1String("do javascript \""));
    return command < 0 ? QString() : decodeLiteral(source, source.indexOf(QLatin1Char('"'), command));
}

QString variableOf(const QString& script, const QString& name)
{
    // The `<missing>` marker makes an absent variable fail the comparison with a readable value
    // instead of an empty string.
    const qsizetype at = script.indexOf(QStringLiteral("var %1 = \"").arg(name));
    return at < 0 ? QStringLiteral("<missing>") : decodeLiteral(script, script.indexOf(QLatin1Char('"'), at));
}

// Members are initialised in declaration order, which is the order the constructors need: hosts
// takes the workspace, events takes the runner, and the bridge takes hosts, events and the
// scheduler.
struct BridgeFixture {
    FakeScheduler scheduler;
    FakeWorkspace workspace;
    FakeHostScriptRunner runner;
    HostApps hosts { workspace };
    AppleEventRunner events { runner };
    HostBridge bridge { hosts, events, scheduler, QStringLiteral(GLYPHORA_RESOURCES_DIR) };
    int hookCalls = 0;

    BridgeFixture()
    {
        // The four Adobe hosts run, but Resolve does not, so an apply to any Adobe host reaches
        // the script runner.
        workspace.running = { FakeWorkspace::app(10, QStringLiteral("com.adobe.Photoshop")),
            FakeWorkspace::app(11, QStringLiteral("com.adobe.InDesign")),
            FakeWorkspace::app(12, QStringLiteral("com.adobe.AfterEffects.application")),
            FakeWorkspace::app(13, QStringLiteral("com.adobe.illustrator")) };
    }

    // With no preflight the hook is cleared. Otherwise a hook is installed that counts its calls
    // and answers with the fixed preflight.
    void answer(std::optional<Preflight> preflight)
    {
        if (!preflight) {
            bridge.setPreflight({});
            return;
        }
        bridge.setPreflight([this, answer = *preflight](FontRecord, HostApp) -> QCoro::Task<Preflight> {
            ++hookCalls;
            co_return answer;
        });
    }

    // Blocks until the apply finishes. Nothing here advances the scheduler, so this only suits
    // applies that never sleep on virtual time.
    Result applyNow(const FontRecord& record, HostApp host)
    {
        auto task = bridge.apply(record, host);
        return QCoro::waitFor(task);
    }
};

} // namespace

TEST(HostBridgeApply, sourcesMatchTheGoldenFiles)
{
    const FontRecord record = quoteRecord();
    // The fixture font's PostScript name holds both a double quote and a backslash, which
    // exercises the ExtendScript and AppleScript escaping at once.
    ASSERT_EQ(record.postScriptName, QStringLiteral("Glyphora\"Quote\\Face"));
    for (const HostApp host : { HostApp::photoshop, HostApp::indesign, HostApp::afterEffects }) {
        SCOPED_TRACE(host.rawValue().toStdString());
        BridgeFixture fixture;
        fixture.applyNow(record, host);
        ASSERT_EQ(fixture.runner.sources().size(), 1);
        const QString source = fixture.runner.sources().first();
        const QString golden
            = Sandbox::fixturesFolder() + QStringLiteral("/bridge/%1.applescript").arg(host.scriptName());
        // With the variable set, the golden file is rewritten first and then read back, so an
        // update run always passes.
        if (qEnvironmentVariableIsSet("GLYPHORA_UPDATE_GOLDEN")) {
            QFile file(golden);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(source.toUtf8());
        }
        QFile file(golden);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << golden.toStdString();
        EXPECT_EQ(source, QString::fromUtf8(file.readAll()));
        // A single apply sends exactly one script, with the list flag off.
        EXPECT_EQ(fixture.runner.listFlags(), QList<bool> { false });
    }
}

TEST(HostBridgeApply, namesReachTheHostScriptUnchanged)
{
    // Each name stresses the escaping: a quote and backslash, the U+2028 line terminator, a
    // placeholder lookalike, control characters and an astral emoji.
    const QString names[] = {
        quoteRecord().postScriptName,
        QStringLiteral("Line\u2028Separator-Bold"),
        QStringLiteral("Sneaky__UNDO_NAME__Face"),
        QStringLiteral("Nul\u0001Tab\tNew\nLine\rQuote'Both\"Back\\slash"),
        QStringLiteral("Émoji\U0001F600-Regular"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        BridgeFixture fixture;
        fixture.applyNow(namedRecord(name), HostApp::photoshop);
        ASSERT_EQ(fixture.runner.sources().size(), 1);
        const QString source = fixture.runner.sources().first();
        // The Apple Event source stays three lines whatever the name holds.
        EXPECT_EQ(source.count(QLatin1Char('\n')), 2);
        const QString script = scriptOf(source);
        EXPECT_EQ(variableOf(script, QStringLiteral("glyphoraPostScriptName")), name);
        EXPECT_EQ(variableOf(script, QStringLiteral("glyphoraUndoName")), kUndoName);
        // Placeholders sit in the template once each; nothing the name brought in was filled again.
        EXPECT_FALSE(script.contains(QLatin1String("__PSNAME__")));
        // `__UNDO_NAME__` appears only as often as the name itself contains it, which shows the
        // name was inserted literally and not treated as a placeholder.
        EXPECT_EQ(script.count(QLatin1String("__UNDO_NAME__")), name.count(QLatin1String("__UNDO_NAME__")));
    }
}

TEST(HostBridgeApply, fillingIsOnePassAndEscapesEveryUnsafeCharacter)
{
    // Filling happens in a single pass: the `__B__` brought in by the value for `__A__` stays
    // literal, while both real `__A__` placeholders are replaced.
    EXPECT_EQ(HostBridge::filled(QStringLiteral("a=\"__A__\"; b=\"__B__\"; c=\"__A__\""),
                  { { QStringLiteral("__A__"), QStringLiteral("x__B__") },
                      { QStringLiteral("__B__"), QStringLiteral("y") } }),
        QStringLiteral("a=\"x__B__\"; b=\"y\"; c=\"x__B__\""));
    EXPECT_EQ(HostBridge::scriptLiteralEscaped(QStringLiteral("a\"b'c\\d\ne\u2028f\u00e9\U0001F600~")),
        QStringLiteral("a\\\"b\\'c\\\\d\\u000Ae\\u2028f\\u00E9\\uD83D\\uDE00~"));
}

TEST(HostBridgeApply, sequencingFollowsTheHookOnVirtualTime)
{
    // A successful reply with this payload means the host does not know the font; it becomes
    // unknownMessage, which names the font. "OK|2" becomes applied with a count of 2.
    const Outcome unknown = Outcome::success(QStringLiteral("ERR|@UNKNOWN_FONT:Face"));
    const Outcome applied = Outcome::success(QStringLiteral("OK|2"));
    const Outcome refused = Outcome::failure(-1743, QStringLiteral("Not authorized"));
    const QString unknownMessage
        = QStringLiteral("Photoshop ne connaît pas la police « Face ». Si elle vient d'être activée, attendez quelques "
                         "secondes.");
    const HostApp ps = HostApp::photoshop;
    struct Case {
        const char* name;
        std::optional<Preflight> hook;
        QList<Outcome> replies;
        QList<qint64> sendTimes; // virtual milliseconds of each send
        Result expected;
    };
    // On virtual time, activated waits 1500 ms before the first send. An unknown-font reply after
    // activation leads to exactly one resend 2500 ms later, at 4000. With proceed or a refusal,
    // nothing is resent. Abort returns its own result without sending.
    const Case cases[] = {
        { "no hook: one send at once", std::nullopt, { applied }, { 0 }, Result::applied(2, ps) },
        { "proceed: no wait, no resend for an unknown font", Preflight::proceed(), { unknown, applied }, { 0 },
            Result::failed(unknownMessage, ps) },
        { "activated: sent after 1.5 s", Preflight::activated(), { applied }, { 1500 }, Result::applied(2, ps) },
        { "activated, unknown font: resent 2.5 s later, the second reply counts", Preflight::activated(),
            { unknown, applied }, { 1500, 4000 }, Result::applied(2, ps) },
        { "activated, unknown twice: still one resend", Preflight::activated(), { unknown, unknown, applied },
            { 1500, 4000 }, Result::failed(unknownMessage, ps) },
        { "activated, not authorized: never resent", Preflight::activated(), { refused, applied }, { 1500 },
            Result::notAuthorized(ps) },
        { "abort answers its result without sending", Preflight::abort(Result::failed(QStringLiteral("Non."))),
            { applied }, {}, Result::failed(QStringLiteral("Non.")) },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        BridgeFixture fixture;
        fixture.runner.reply(QStringLiteral("com.adobe.Photoshop"), row.replies);
        fixture.answer(row.hook);
        auto task = fixture.bridge.apply(namedRecord(QStringLiteral("Face")), ps);
        // Before each expected send, wait until the task is done, the bridge is sleeping on the
        // scheduler, or the send has already started.
        for (qsizetype i = 0; i < row.sendTimes.size(); ++i) {
            // Until the send is due, the bridge sleeps on the scheduler.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return task.isReady() || fixture.scheduler.pendingCount() > 0 || fixture.runner.started() > i; },
                kEventuallyMs));
            const qint64 due = row.sendTimes[i];
            // Time is advanced to one millisecond before the due time, where no new send may have
            // started, and then by the last millisecond. For example, due 4000 at now 1500 means
            // advancing 2499 ms, checking that one send has started, then advancing 1 ms.
            if (due > fixture.scheduler.nowMs()) {
                fixture.scheduler.advance(std::chrono::milliseconds(due - fixture.scheduler.nowMs() - 1));
                QCoreApplication::processEvents();
                EXPECT_EQ(fixture.runner.started(), i) << "sent before " << due << " ms";
                fixture.scheduler.advance(1ms);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.runner.started() == i + 1; }, kEventuallyMs));
        }
        const Result result = QCoro::waitFor(task);
        EXPECT_EQ(result, row.expected);
        // Together these show the exact number of sends, no scheduler timer left behind, and a
        // hook called once only when one was set.
        EXPECT_EQ(fixture.runner.started(), row.sendTimes.size());
        EXPECT_EQ(fixture.scheduler.pendingCount(), 0);
        EXPECT_EQ(fixture.hookCalls, row.hook ? 1 : 0);
    }
}

TEST(HostBridgeApply, aHostThatIsNotRunningIsNeverAskedNorActivatedFor)
{
    BridgeFixture fixture;
    fixture.workspace.running.clear();
    fixture.answer(Preflight::activated());
    EXPECT_EQ(fixture.applyNow(namedRecord(QStringLiteral("Face")), HostApp::photoshop),
        Result::notRunning(HostApp::photoshop));
    // The running check comes before the hook: a host that is not running neither calls the hook
    // nor sends a script.
    EXPECT_EQ(fixture.hookCalls, 0);
    EXPECT_EQ(fixture.runner.started(), 0);
}

TEST(HostBridgeApply, aMissingTemplateNamesItsFile)
{
    Sandbox sandbox;
    // The resources folder has an empty bridge subfolder, so the After Effects template is found
    // nowhere.
    QDir().mkpath(sandbox.path(QStringLiteral("resources/bridge")));
    FakeScheduler scheduler;
    FakeWorkspace workspace;
    workspace.running = { FakeWorkspace::app(12, QStringLiteral("com.adobe.AfterEffects.application")) };
    FakeHostScriptRunner runner;
    HostApps hosts(workspace);
    AppleEventRunner events(runner);
    HostBridge bridge(hosts, events, scheduler, sandbox.path(QStringLiteral("resources")));
    auto task = bridge.apply(namedRecord(QStringLiteral("Face")), HostApp::afterEffects);
    EXPECT_EQ(QCoro::waitFor(task).message(),
        QStringLiteral("After Effects : Script « aftereffects.jsx » introuvable dans l'app."));
    EXPECT_EQ(runner.started(), 0);

    // A template at the root of the resources is found too.
    QFile::copy(QStringLiteral(GLYPHORA_RESOURCES_DIR "/bridge/aftereffects.jsx"),
        sandbox.path(QStringLiteral("resources/aftereffects.jsx")));
    // With the template copied to the resources root, the same bridge now finds it; the lookup
    // covers both the bridge subfolder and the root.
    auto second = bridge.apply(namedRecord(QStringLiteral("Face")), HostApp::afterEffects);
    EXPECT_EQ(QCoro::waitFor(second), Result::applied(1, HostApp::afterEffects));
}

TEST(HostBridgeApply, applyToFrontmostTargetsTheBestRunningHost)
{
    BridgeFixture fixture;
    fixture.workspace.running.clear();
    auto none = fixture.bridge.applyToFrontmost(namedRecord(QStringLiteral("Face")));
    const Result noHost = QCoro::waitFor(none);
    EXPECT_EQ(noHost.target(), std::nullopt);
    // With nothing running there is no target, and the message names the one compatible host.
    EXPECT_EQ(noHost.message(), QStringLiteral("Aucune application compatible n'est lancée (DaVinci Resolve)."));

    // Resolve without its own interpreter on a system without python3: the message names both.
    fixture.workspace.running
        = { FakeWorkspace::app(13, QStringLiteral("com.blackmagic-design.DaVinciResolveStudio")) };
    {
        Sandbox sandbox;
        // PATH points at an empty sandbox folder and Resolve has no install, so neither the
        // default embedded interpreter nor python3 exists.
        const ScopedEnvironment noPython("PATH", sandbox.path(QStringLiteral("empty")).toUtf8());
        auto studio = fixture.bridge.applyToFrontmost(namedRecord(QStringLiteral("Face")));
        EXPECT_EQ(QCoro::waitFor(studio),
            Result::failed(
                QStringLiteral("Python introuvable : ni /opt/resolve/ResolvePython ni python3 ne sont installés."),
                HostApp::davinciResolve));
    }

    fixture.workspace.running = { FakeWorkspace::app(11, QStringLiteral("com.adobe.InDesign")) };
    auto indesign = fixture.bridge.applyToFrontmost(namedRecord(QStringLiteral("Face")));
    EXPECT_EQ(QCoro::waitFor(indesign), Result::applied(1, HostApp::indesign));
    ASSERT_EQ(fixture.runner.sources().size(), 1);
    // The InDesign apply addresses the host by its bundle identifier.
    EXPECT_TRUE(
        fixture.runner.sources().first().startsWith(QLatin1String("tell application id \"com.adobe.InDesign\"")));
}

// The inspector, the tray picker, a drop and the hot key all show what applyForUser gives: an apply that
// throws (here its hook) is a failed result in its own words, naming the host where one was asked.
TEST(HostBridgeApply, anApplyThatThrowsComesBackAsAFailedResultInItsOwnWords)
{
    // Runs once with a host and once without, so the failed result carries the host that was asked
    // for, or none.
    for (const std::optional<HostApp> host : { std::optional<HostApp>(HostApp::photoshop), std::optional<HostApp>() }) {
        BridgeFixture fixture;
        fixture.bridge.setPreflight([](FontRecord, HostApp) -> QCoro::Task<Preflight> {
            throw std::runtime_error("the host went away");
            // This unreachable co_return makes the lambda a coroutine, so the throw happens inside
            // the returned task rather than when the hook is called.
            co_return Preflight::proceed();
        });
        auto task = fixture.bridge.applyForUser(namedRecord(QStringLiteral("GlyphoraPlain-Regular")), host);
        const Result result = QCoro::waitFor(task);
        EXPECT_EQ(result, Result::failed(QStringLiteral("the host went away"), host)) << result.message().toStdString();
    }
}
