// The missing-font watcher on virtual time: which activations start and stop its poll, the 3 s between
// the end of one poll and the next, the setting that skips polls, what it asks the host and what it
// hands the handler; and the reply parser.
#include "bridge/MissingFontsWatcher.h"

#include "bridge/HostApps.h"
#include "bridge/HostBridge.h"
#include "platform/Settings.h"

#include "Eventually.h"
#include "FakeHostScriptRunner.h"
#include "FakeScheduler.h"
#include "FakeWorkspace.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QTest>

using namespace std::chrono_literals;

namespace {

using Outcome = AppleEventRunner::Outcome;
using UsedFont = MissingFontsWatcher::UsedFont;

// Text of the names question, which asks the host for the name of each open document; namesAsked
// counts the sources containing it.
const QString kNamesNeedle = QStringLiteral("get name of every document");
// Text of the fonts question, whose script declares a variable of this name to hold the document
// names.
const QString kFontsNeedle = QStringLiteral("glyphoraDocumentNames");

// Photoshop as the fake workspace reports an application, identified by its bundle ID.
Workspace::Application photoshop()
{
    return FakeWorkspace::app(10, QStringLiteral("com.adobe.Photoshop"));
}

// The contents of the string literal that starts at `quote`, escapes decoded: AppleScript knows \\, \" and
// \n; ExtendScript also \', \r and \uXXXX.
QString decodeQuoted(const QString& text, qsizetype quote)
{
    // Reads from the character after the opening quote up to the first unescaped quote or the end
    // of the text. A backslash makes the next character literal unless it names an escape. For
    // example, x\"y between quotes decodes to x"y.
    QString decoded;
    for (qsizetype i = quote + 1; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
        if (text[i] != QLatin1Char('\\')) {
            decoded += text[i];
            continue;
        }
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
    return decoded;
}

// The document names a used-fonts source hands its script, as the script will read them.
QString documentNamesOf(const QString& source)
{
    // The names sit behind two levels of quoting. The JavaScript is an AppleScript string
    // following "do javascript", and inside it the names are a JavaScript string assigned to
    // glyphoraDocumentNames, so each level is decoded in turn.
    const QString script
        = decodeQuoted(source, source.indexOf(QLatin1Char('"'), source.indexOf(QLatin1String("do javascript"))));
    const qsizetype variable = script.indexOf(QLatin1String("var glyphoraDocumentNames = \""));
    // "<missing>" makes an absent variable fail any comparison with real names instead of looking
    // like an empty list.
    return variable < 0 ? QStringLiteral("<missing>")
                        : decodeQuoted(script, script.indexOf(QLatin1Char('"'), variable));
}

// Builds the real hosts, event runner, bridge and watcher over fakes: the scheduler holds virtual
// time, the workspace raises activations and the runner returns canned outcomes by needle. Members
// are built in declaration order, and each later member takes references to earlier ones, so that
// order must stay.
struct WatcherFixture {
    // The arguments of one handler call.
    struct Report {
        QList<UsedFont> fonts;
        QStringList documents;
        HostApp host;
    };

    Sandbox sandbox;
    FakeScheduler scheduler;
    FakeWorkspace workspace;
    FakeHostScriptRunner runner;
    // The settings file lives in the fixture's own sandbox, so no test sees another's stored
    // values.
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    HostApps hosts { workspace };
    AppleEventRunner events { runner };
    HostBridge bridge { hosts, events, scheduler, QStringLiteral(GLYPHORA_RESOURCES_DIR) };
    MissingFontsWatcher watcher { workspace, events, bridge, scheduler, settings };
    // Each handler call, in the order made.
    QList<Report> reports;

    void start()
    {
        // The handler only records and finishes at once, so the end of a poll never waits on it.
        watcher.start([this](QList<UsedFont> fonts, QStringList documents, HostApp host) -> QCoro::Task<> {
            reports.append({ fonts, documents, host });
            co_return;
        });
    }

    // Counts the scripts sent so far whose text contains the needle, across all polls.
    int namesAsked() const { return static_cast<int>(runner.sources().filter(kNamesNeedle).size()); }
    int fontsAsked() const { return static_cast<int>(runner.sources().filter(kFontsNeedle).size()); }

    // The poll under way has ended and the next one is scheduled.
    bool pollEnded()
    {
        // Spins the real event loop until exactly one delay is pending, the one before the next
        // poll. qWaitFor gives false after kEventuallyMs, so the caller's ASSERT fails instead of
        // hanging.
        return QTest::qWaitFor([this] { return scheduler.pendingCount() == 1; }, kEventuallyMs);
    }
};

} // namespace

TEST(MissingFontsWatcher, pollsAtOnceThenThreeSecondsAfterEachPollEnds)
{
    WatcherFixture fixture;
    // Every names question gets an empty answer, which the watcher takes as a host with no
    // documents.
    fixture.runner.reply(kNamesNeedle, { Outcome::success(QString()) });
    fixture.start();
    // Starting alone asks nothing; a poll waits for an activation.
    EXPECT_EQ(fixture.namesAsked(), 0);

    fixture.workspace.activate(photoshop());
    ASSERT_TRUE(fixture.pollEnded());
    EXPECT_EQ(fixture.namesAsked(), 1);
    EXPECT_EQ(fixture.watcher.pollingHost(), HostApp(HostApp::photoshop));
    EXPECT_EQ(fixture.runner.listFlags(), QList<bool> { true });
    // The names question is bounded by a 3-second AppleScript timeout and addresses the host by
    // bundle ID.
    EXPECT_EQ(fixture.runner.sources().first(),
        QStringLiteral(
            "with timeout of 3 seconds\n    tell application id \"com.adobe.Photoshop\" to get name of every "
            "document\nend timeout"));

    // The 3 s count from the end of the first poll: 2999 ms asks nothing, and the last millisecond
    // starts the second poll.
    fixture.scheduler.advance(2999ms);
    EXPECT_EQ(fixture.namesAsked(), 1);
    fixture.scheduler.advance(1ms);
    ASSERT_TRUE(fixture.pollEnded());
    EXPECT_EQ(fixture.namesAsked(), 2);
    // A host without documents: nothing asked, nothing seen.
    EXPECT_EQ(fixture.fontsAsked(), 0);
    EXPECT_TRUE(fixture.watcher.seen(HostApp::photoshop).isEmpty());
}

TEST(MissingFontsWatcher, onlyAStoredFalseSkipsThePollAndTheLoopGoesOn)
{
    WatcherFixture fixture;
    fixture.runner.reply(kNamesNeedle, { Outcome::success(QString()) });
    // A stored bool false makes each turn skip its question while still scheduling the next turn.
    fixture.settings.setValue(QLatin1String(MissingFontsWatcher::kSettingKey), false);
    fixture.start();
    fixture.workspace.activate(photoshop());
    ASSERT_TRUE(fixture.pollEnded());
    fixture.scheduler.advance(3s);
    ASSERT_TRUE(fixture.pollEnded());
    // Two turns have passed, and both were skipped.
    EXPECT_EQ(fixture.namesAsked(), 0);

    // Turned on again: the next turn of the loop polls.
    fixture.settings.setValue(QLatin1String(MissingFontsWatcher::kSettingKey), true);
    fixture.scheduler.advance(3s);
    ASSERT_TRUE(fixture.pollEnded());
    // The setting is read again on each turn, so the change takes effect without a restart.
    EXPECT_EQ(fixture.namesAsked(), 1);
    // A value of another type counts as on.
    fixture.settings.setValue(QLatin1String(MissingFontsWatcher::kSettingKey), QStringLiteral("false"));
    fixture.scheduler.advance(3s);
    ASSERT_TRUE(fixture.pollEnded());
    // The string "false" is not a stored bool false, so this turn polls.
    EXPECT_EQ(fixture.namesAsked(), 2);
}

TEST(MissingFontsWatcher, otherApplicationsStopThePollAndStartNone)
{
    WatcherFixture fixture;
    fixture.runner.reply(kNamesNeedle, { Outcome::success(QString()) });
    fixture.start();
    fixture.workspace.activate(photoshop());
    ASSERT_TRUE(fixture.pollEnded());

    // After Effects, DaVinci Resolve and an unknown app each stop the loop: the host is cleared
    // and no delay is pending. Ten virtual seconds then ask nothing, so the count stays at the one
    // Photoshop poll.
    for (const char* bundleID :
        { "com.adobe.AfterEffects.application", "com.blackmagic-design.DaVinciResolve", "org.example.Editor" }) {
        SCOPED_TRACE(bundleID);
        fixture.workspace.activate(FakeWorkspace::app(20, QString::fromLatin1(bundleID)));
        EXPECT_EQ(fixture.watcher.pollingHost(), std::nullopt);
        EXPECT_EQ(fixture.scheduler.pendingCount(), 0);
        fixture.scheduler.advance(10s);
        EXPECT_EQ(fixture.namesAsked(), 1);
    }

    // Illustrator and InDesign are polled, each once at its activation.
    fixture.workspace.activate(FakeWorkspace::app(30, QStringLiteral("com.adobe.illustrator")));
    ASSERT_TRUE(fixture.pollEnded());
    fixture.workspace.activate(FakeWorkspace::app(31, QStringLiteral("com.adobe.InDesign")));
    ASSERT_TRUE(fixture.pollEnded());
    // One Photoshop poll plus one each for Illustrator and InDesign.
    EXPECT_EQ(fixture.namesAsked(), 3);
    EXPECT_TRUE(fixture.runner.sources().last().contains(QLatin1String("\"com.adobe.InDesign\"")));
}

TEST(MissingFontsWatcher, secondStartLeavesOneObserverAndOneLoop)
{
    WatcherFixture fixture;
    fixture.runner.reply(kNamesNeedle, { Outcome::success(QString()) });
    // Calling start twice before any activation must still give one poll per activation and per
    // turn, as the counts below check.
    fixture.start();
    fixture.start();
    fixture.workspace.activate(photoshop());
    ASSERT_TRUE(fixture.pollEnded());
    EXPECT_EQ(fixture.namesAsked(), 1);
    fixture.scheduler.advance(3s);
    ASSERT_TRUE(fixture.pollEnded());
    EXPECT_EQ(fixture.namesAsked(), 2);

    // Starting while a polled host is in front polls it at once, still with one loop.
    fixture.start();
    ASSERT_TRUE(fixture.pollEnded());
    // The third start polls the front host at once (3), and the next turn adds only one question
    // (4), showing that a single loop runs.
    EXPECT_EQ(fixture.namesAsked(), 3);
    fixture.scheduler.advance(3s);
    ASSERT_TRUE(fixture.pollEnded());
    EXPECT_EQ(fixture.namesAsked(), 4);
}

TEST(MissingFontsWatcher, newDocumentsAreAskedAboutOnceWithTheirNamesEscaped)
{
    WatcherFixture fixture;
    const QString quoted = QStringLiteral("Affiche \"finale\" \\ v2.psd");
    // The five name answers serve the five polls in turn: b and a; the same pair; a and the quoted
    // name, which drops b; a runner failure; a alone.
    fixture.runner.reply(kNamesNeedle,
        { Outcome::success(QStringLiteral("b.psd\na.psd")), Outcome::success(QStringLiteral("b.psd\na.psd")),
            Outcome::success(QStringLiteral("a.psd\n") + quoted), Outcome::failure(-1712, QStringLiteral("timeout")),
            Outcome::success(QStringLiteral("a.psd")) });
    // The font answers serve the two fonts questions: the first lists one font twice, the second
    // is empty.
    fixture.runner.reply(kFontsNeedle,
        { Outcome::success(QStringLiteral("OK|Inter-Bold\tInter\tBold\nInter-Bold\tInter\tBold\n")),
            Outcome::success(QStringLiteral("OK|")) });
    fixture.start();
    fixture.workspace.activate(photoshop());
    ASSERT_TRUE(fixture.pollEnded());

    // Two documents between two polls: one question with both names, joined by a line feed.
    ASSERT_EQ(fixture.fontsAsked(), 1);
    const QString first = fixture.runner.sources().filter(kFontsNeedle).first();
    EXPECT_TRUE(first.startsWith(QLatin1String("with timeout of 60 seconds\n    tell application id "
                                               "\"com.adobe.Photoshop\"\n        do javascript \"")));
    EXPECT_TRUE(first.endsWith(QLatin1String("\n    end tell\nend timeout")));
    // The four line feeds are those of the AppleScript wrapper, so the JavaScript source carries
    // no raw line feed on its do javascript line.
    EXPECT_EQ(first.count(QLatin1Char('\n')), 4);
    const QStringList asked = documentNamesOf(first).split(QLatin1Char('\n'));
    // Compared as sets, since the test leaves the order of names inside the question open.
    EXPECT_EQ(QSet<QString>(asked.cbegin(), asked.cend()), (QSet<QString> { "a.psd", "b.psd" }));
    ASSERT_EQ(fixture.reports.size(), 1);
    // The report lists a.psd before b.psd although the host answered b.psd first, and the font
    // repeated in the answer appears once.
    EXPECT_EQ(fixture.reports[0].documents, (QStringList { "a.psd", "b.psd" }));
    EXPECT_EQ(fixture.reports[0].host, HostApp(HostApp::photoshop));
    EXPECT_EQ(fixture.reports[0].fonts,
        (QList<UsedFont> { { QStringLiteral("Inter-Bold"), QStringLiteral("Inter"), QStringLiteral("Bold") } }));

    // The same documents: nothing asked.
    fixture.scheduler.advance(3s);
    ASSERT_TRUE(fixture.pollEnded());
    EXPECT_EQ(fixture.fontsAsked(), 1);

    // b closed, a name with quotes and a backslash opened: only that one, reaching the script intact; an
    // empty answer reports nothing.
    fixture.scheduler.advance(3s);
    ASSERT_TRUE(fixture.pollEnded());
    ASSERT_EQ(fixture.fontsAsked(), 2);
    // documentNamesOf undoes both levels of quoting, so equality shows the quotes and the
    // backslash reached the script intact.
    EXPECT_EQ(documentNamesOf(fixture.runner.sources().filter(kFontsNeedle).last()), quoted);
    // The empty "OK|" answer adds no report.
    EXPECT_EQ(fixture.reports.size(), 1);
    // b.psd left the seen set once it was no longer open.
    EXPECT_EQ(fixture.watcher.seen(HostApp::photoshop), (QSet<QString> { "a.psd", quoted }));

    // A failed question about the names leaves what was seen alone.
    fixture.scheduler.advance(3s);
    ASSERT_TRUE(fixture.pollEnded());
    EXPECT_EQ(fixture.watcher.seen(HostApp::photoshop), (QSet<QString> { "a.psd", quoted }));
    // b opened again after it was closed counts as new; here only a is left open.
    fixture.scheduler.advance(3s);
    ASSERT_TRUE(fixture.pollEnded());
    // The seen set shrinks to the open a.psd, and fontsAsked stays at 2 because a.psd was already
    // seen.
    EXPECT_EQ(fixture.watcher.seen(HostApp::photoshop), (QSet<QString> { "a.psd" }));
    EXPECT_EQ(fixture.fontsAsked(), 2);
}

TEST(MissingFontsWatcher, anAnswerNotStartingWithOkReportsNothing)
{
    // Three ways to fail: a blank before OK, an ERR reply and a runner failure; the "OK|" marker
    // counts only at the very start of the answer.
    const Outcome answers[] = {
        Outcome::success(QStringLiteral(" OK|Inter-Bold\tInter\tBold")),
        Outcome::success(QStringLiteral("ERR|@NO_DOCUMENT")),
        Outcome::failure(-1712, QStringLiteral("timeout")),
    };
    for (const Outcome& answer : answers) {
        SCOPED_TRACE(answer.text().toStdString());
        // A fresh fixture for each answer, so no seen set or report carries over between them.
        WatcherFixture fixture;
        fixture.runner.reply(kNamesNeedle, { Outcome::success(QStringLiteral("a.psd")) });
        fixture.runner.reply(kFontsNeedle, { answer });
        fixture.start();
        fixture.workspace.activate(photoshop());
        ASSERT_TRUE(fixture.pollEnded());
        EXPECT_EQ(fixture.fontsAsked(), 1);
        EXPECT_TRUE(fixture.reports.isEmpty());
        // The document counts as seen: it is not asked about again.
        fixture.scheduler.advance(3s);
        ASSERT_TRUE(fixture.pollEnded());
        EXPECT_EQ(fixture.fontsAsked(), 1);
    }
}

TEST(MissingFontsWatcher, parseReadsOneFontPerLine)
{
    // Builds a UsedFont whose family and style stay absent unless given, matching how parse leaves
    // out empty fields.
    const auto font = [](const char* ps, std::optional<const char*> family = std::nullopt,
                          std::optional<const char*> style = std::nullopt) {
        return UsedFont { QString::fromUtf8(ps), family ? std::optional(QString::fromUtf8(*family)) : std::nullopt,
            style ? std::optional(QString::fromUtf8(*style)) : std::nullopt };
    };
    struct Case {
        const char* name;
        const char* body;
        QList<UsedFont> fonts;
    };
    // Lines with no non-empty field are dropped, but a line with a family and an empty PostScript
    // name keeps that empty name. Repeated lines are reported once, and each field is trimmed.
    // Fields past the third are ignored, and a carriage return at a line end is stripped. A bar is
    // kept as ordinary text.
    const Case cases[] = {
        { "empty", "", {} },
        { "a repeated line once", "Inter-Bold\tInter\tBold\nInter-Bold\tInter\tBold",
            { font("Inter-Bold", "Inter", "Bold") } },
        { "a family without a PostScript name", "\tInter", { font("", "Inter") } },
        { "tabs and spaces only", " \t \t ", {} },
        { "fields trimmed, empty ones absent", "  Inter-Bold \t  \t Bold ",
            { font("Inter-Bold", std::nullopt, "Bold") } },
        { "further fields ignored", "A\tB\tC\tD", { font("A", "B", "C") } },
        { "blank lines dropped, order kept", "B\n\nA\nB\tFam", { font("B"), font("A"), font("B", "Fam") } },
        // CRLF line ends leave no carriage return on the last field.
        { "CRLF line ends", "Inter-Bold\tInter\tBold\r\nInter-Regular\tInter\tRegular\r\n",
            { font("Inter-Bold", "Inter", "Bold"), font("Inter-Regular", "Inter", "Regular") } },
        { "a carriage return alone is no font", "\r\nA\r", { font("A") } },
        { "a bar in a name is no separator", "a|b\t\t\na\tb|", { font("a|b"), font("a", "b|") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // parse is given the bare body, with no "OK|" marker in front.
        EXPECT_EQ(MissingFontsWatcher::parse(QString::fromUtf8(c.body)), c.fonts);
    }
}
