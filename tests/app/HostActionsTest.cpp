// The state's side of the host applications: the pre-apply hook, the missing-font handler's notices, font
// shuffle and the hot key's apply, over fake hosts, fake registries and virtual time.
#include "LibraryTestSupport.h"

#include "app/AdobeFontsState.h"
#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/HostActions.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/Stepping.h"
#include "app/UserLists.h"
#include "bridge/HostApps.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/Paths.h"

#include "AdobeTestSupport.h"
#include "Eventually.h"
#include "FakeHostScriptRunner.h"
#include "FakeWorkspace.h"
#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QSignalSpy>
#include <QTest>

using namespace library_test;
using namespace std::chrono_literals;

namespace {

using Preflight = HostBridge::Preflight;
using UsedFont = MissingFontsWatcher::UsedFont;

// Bundle identifiers that FakeWorkspace::app pairs with a process number. The shuffle tests check
// that the script sent to a host contains the identifier of the app that was in front.
const QString kPhotoshopID = QStringLiteral("com.adobe.Photoshop");
const QString kIllustratorID = QStringLiteral("com.adobe.illustrator");

// Builds one AppState over fakes only: a virtual scheduler, two fake font registries, a fake
// workspace for the running and frontmost apps, and a script runner that records every source it
// is given. The members are declared before state, so they exist when the constructor hands their
// addresses to the builder, and state, declared last, is destroyed first.
struct HostsFixture {
    Sandbox sandbox;
    FakeScheduler scheduler;
    FakeFontRegistry userRegistry;
    FakeFontRegistry processRegistry;
    FakeWorkspace workspace;
    FakeHostScriptRunner runner;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    // Normalized once here, so every path inWatched builds shares the exact prefix that install
    // later adds to the folder library.
    QString watched = FolderLibrary::normalizedPath(
        sandbox.copyFixtures(QStringLiteral("Watched"), { QStringLiteral("plain-regular.ttf") }));
    StateBuilder builder;
    std::unique_ptr<AppState> state;

    HostsFixture()
    {
        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withRegistries(&userRegistry, &processRegistry)
                    .withWorkspace(&workspace)
                    .withHostScriptRunner(&runner)
                    .build();
    }

    QString inWatched(const QString& name) const { return watched + QLatin1Char('/') + name; }

    // The records, with the watched folder added so that the files under it count as the library's own.
    void install(const QList<Face>& faces)
    {
        // waitFor drives the add coroutine to completion on this thread. An ASSERT inside a void
        // helper only returns from install, so a failed add skips the record install while the
        // calling test carries on.
        const FolderLibrary::AddResult added = QCoro::waitFor(state->folderLibrary().add(watched));
        ASSERT_TRUE(added.ok());
        AppStateLibraryTestAccess::install(*state, records(faces));
    }

    // Flattens the registerCalls batches in call order. One call that activates a family of two
    // files therefore reads as { regular, bold }, which is how the cases below compare
    // activations.
    QStringList registered() const
    {
        QStringList paths;
        for (const QStringList& call : userRegistry.registerCalls)
            paths += call;
        return paths;
    }

    void run(const Workspace::Application& application) { workspace.running.append(application); }

    // Polls for up to kEventuallyMs, because apply feedback only arrives after the runner's
    // asynchronous script. The tests clear the feedback before each step, so an older value cannot
    // satisfy the wait.
    bool feedbackArrived()
    {
        return QTest::qWaitFor([this] { return state->notices().applyFeedback().has_value(); }, kEventuallyMs);
    }
};

// Returns nullopt when no notice is shown, so a case can expect std::nullopt for "no notice" and
// keep that apart from a notice with empty text.
std::optional<QString> shownNotice(const AppState& state)
{
    return state.notices().notice() ? std::optional(state.notices().notice()->text) : std::nullopt;
}

} // namespace

// Building the state alone installs the preflight hook and follows frontmost hosts. The
// missing-fonts watcher starts only once the library has loaded.
TEST(HostActions, theStateInstallsItsHookAndFollowsTheHostsBroughtToTheFront)
{
    HostsFixture fixture;
    EXPECT_TRUE(fixture.state->hostBridge().hasPreflight());
    // Process 10 with the illustrator identifier comes to the front, and recentlyActive then lists
    // exactly that one host.
    fixture.workspace.activate(FakeWorkspace::app(10, kIllustratorID));
    EXPECT_EQ(fixture.state->hostApps().recentlyActive(), QList<HostApp> { HostApp::illustrator });
    EXPECT_FALSE(fixture.state->hostActions().missingFonts().isStarted());
    QCoro::waitFor(fixture.state->library().load());
    EXPECT_TRUE(fixture.state->hostActions().missingFonts().isStarted());
}

// The cases share one fixture and run in order. The "already active" case depends on "the whole
// family" having registered Plain just before it, so the cases cannot be reordered or split into
// separate fixtures.
TEST(HostActions, preflightActivatesTheFamilyOfAFaceInAWatchedFolderOnce)
{
    HostsFixture fixture;
    const QString regular = fixture.inWatched(QStringLiteral("Plain-Regular.otf"));
    const QString bold = fixture.inWatched(QStringLiteral("Plain-Bold.otf"));
    const QString ghost = fixture.inWatched(QStringLiteral("Ghost.otf"));
    fixture.install({ { .family = QStringLiteral("Plain"), .filePath = regular },
        { .family = QStringLiteral("Plain"), .style = QStringLiteral("Bold"), .cssWeight = 700, .filePath = bold },
        { .family = QStringLiteral("System Sans") } });
    // Dereferences the optional directly, so every name passed must be one the library derived
    // from the faces installed above.
    const auto face = [&](const QString& postScriptName) { return *fixture.state->library().record(postScriptName); };
    // orphan copies a real record but takes another family, name and file. The library therefore
    // lists nothing under "Ghost", while its file still lies inside the watched folder.
    FontRecord orphan = face(QStringLiteral("Plain-Regular"));
    orphan.family = QStringLiteral("Ghost");
    orphan.postScriptName = QStringLiteral("Ghost-Regular");
    orphan.filePath = ghost;

    struct Case {
        const char* name;
        FontRecord record;
        Preflight::Kind answer;
        QStringList activated;
        std::optional<QString> notice;
    };
    const Case cases[] = {
        { "outside the watched folders", face(QStringLiteral("SystemSans-Regular")), Preflight::Kind::proceed, {},
            std::nullopt },
        { "the whole family", face(QStringLiteral("Plain-Bold")), Preflight::Kind::activated, { regular, bold },
            QStringLiteral("« Plain » activée pour toutes les apps.") },
        { "already active", face(QStringLiteral("Plain-Bold")), Preflight::Kind::proceed, {}, std::nullopt },
        { "a family the library does not list", orphan, Preflight::Kind::activated, { ghost },
            QStringLiteral("« Ghost » activée pour toutes les apps.") },
    };
    // The recorded registrations and the shown notice are cleared first, so each case is judged
    // only on what its own preflight did.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.userRegistry.registerCalls.clear();
        fixture.state->notices().setNotice(std::nullopt);
        // The coroutine captures state and record by reference. waitFor awaits it at once, so both
        // locals outlive it.
        AppState& state = *fixture.state;
        const FontRecord record = c.record;
        // kind() is proceed when nothing needed activating and activated when files were
        // registered. Example: Plain-Bold registers both Plain files, regular then bold, because
        // the whole family is activated.
        const Preflight::Kind answer = QCoro::waitFor([&]() -> QCoro::Task<Preflight::Kind> {
            co_return (co_await state.hostActions().preflight(record, HostApp::photoshop)).kind();
        }());
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(fixture.registered(), c.activated);
        EXPECT_EQ(shownNotice(*fixture.state), c.notice);
    }
}

// The activation saved nothing on a full disk, and "activée pour toutes les apps" then replaced the
// activation list's failure notice: the user never learnt that the next start would not link the family.
TEST(HostActions, preflightKeepsTheActivationListsSaveFailureInView)
{
    HostsFixture fixture;
    const QString regular = fixture.inWatched(QStringLiteral("Plain-Regular.otf"));
    fixture.install({ { .family = QStringLiteral("Plain"), .filePath = regular } });
    // A 64 KiB filesystem is placed over the data folder. The macro skips the test where it cannot
    // be mounted, and fill leaves no free space, so saving the activation list fails.
    SmallFileSystem disk(Paths::dataFolder(), 64 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    ASSERT_TRUE(disk.fill());
    AppState& state = *fixture.state;
    const FontRecord record = *state.library().record(QStringLiteral("Plain-Regular"));
    const Preflight::Kind answer = QCoro::waitFor([&]() -> QCoro::Task<Preflight::Kind> {
        co_return (co_await state.hostActions().preflight(record, HostApp::photoshop)).kind();
    }());
    EXPECT_EQ(answer, Preflight::Kind::activated);
    ASSERT_TRUE(state.activation().saveError());
    ASSERT_TRUE(state.notices().notice());
    // The success text and the save error share one notice, joined by a newline, and that notice
    // keeps the error flag.
    EXPECT_EQ(state.notices().notice()->text,
        QStringLiteral("« Plain » activée pour toutes les apps.\n") + *state.activation().saveError());
    EXPECT_TRUE(state.notices().notice()->isError);
}

// Each case builds a fresh fixture, so activations from one case never carry into the next.
TEST(HostActions, missingFontsActivateWhatTheLibraryHoldsAndNameTheRest)
{
    // used builds a UsedFont from a PostScript name and an optional family and style. An empty
    // name stands for a document that reported only a family.
    const auto used = [](const char* postScriptName, std::optional<const char*> family = std::nullopt,
                          std::optional<const char*> style = std::nullopt) {
        return UsedFont { QString::fromUtf8(postScriptName),
            family ? std::optional(QString::fromUtf8(*family)) : std::nullopt,
            style ? std::optional(QString::fromUtf8(*style)) : std::nullopt };
    };
    // Seven distinct missing names, Missing1 to Missing7, for the cases on how many names a notice
    // lists.
    QList<UsedFont> seven;
    for (int i = 1; i <= 7; ++i)
        seven.append(used(qPrintable(QStringLiteral("Missing%1").arg(i))));
    struct Case {
        const char* name;
        QList<UsedFont> fonts;
        QStringList documents;
        QStringList activated; // file names in the watched folder
        std::optional<QString> notice;
        bool isError = false;
    };
    // Worked rules from the cases: six missing names are all listed, while seven show Missing1 to
    // Missing6 and then "…" before the final period. Matching respects letter case, "Regular"
    // matches the empty style of Blank but "Bold" does not, and once anything is activated the
    // missing names go unreported.
    const Case cases[] = {
        { "by PostScript name", { used("Plain-Bold") }, { "a.psd" }, { "Plain-Bold.otf" },
            "1 police activée pour « a.psd » (Photoshop) : Plain." },
        { "a family alone takes its first face", { used("", "Plain") }, { "a.psd" }, { "Plain-Regular.otf" },
            "1 police activée pour « a.psd » (Photoshop) : Plain." },
        { "Regular matches an empty style", { used("", "Blank", "Regular") }, { "a.psd" }, { "Blank.otf" },
            "1 police activée pour « a.psd » (Photoshop) : Blank." },
        { "Bold matches Bold only", { used("", "Blank", "Bold") }, { "a.psd" }, {},
            "« a.psd » utilise des polices introuvables sur cet ordinateur : Blank Bold.", true },
        { "an unknown PostScript name falls back to the family", { used("Nope", "Plain", "Bold") }, { "a.psd" },
            { "Plain-Bold.otf" }, "1 police activée pour « a.psd » (Photoshop) : Plain." },
        { "letter case counts", { used("plain-bold") }, { "a.psd" }, {},
            "« a.psd » utilise des polices introuvables sur cet ordinateur : plain-bold.", true },
        { "the system's and the active need nothing", { used("SystemSans-Regular"), used("Active-Regular") },
            { "a.psd" }, {}, std::nullopt },
        { "six names all listed", seven.mid(0, 6), { "a.psd" }, {},
            "« a.psd » utilise des polices introuvables sur cet ordinateur : Missing1, Missing2, Missing3, Missing4, "
            "Missing5, Missing6.",
            true },
        { "seven names: six and an ellipsis", seven, { "a.psd" }, {},
            "« a.psd » utilise des polices introuvables sur cet ordinateur : Missing1, Missing2, Missing3, Missing4, "
            "Missing5, Missing6….",
            true },
        { "two documents", { used("Missing") }, { "a.psd", "b.psd" }, {},
            "« a.psd, b.psd » utilise des polices introuvables sur cet ordinateur : Missing.", true },
        { "no document", { used("Missing") }, {}, {},
            "«  » utilise des polices introuvables sur cet ordinateur : Missing.", true },
        { "found ones win over missing ones", { used("Missing"), used("Plain-Bold"), used("", "Other") }, { "a.psd" },
            { "Plain-Bold.otf" }, "1 police activée pour « a.psd » (Photoshop) : Plain." },
        { "families once, in code-point order",
            { used("beta-Regular"), used("Plain-Bold"), used("Plain-Regular"), used("Blank") }, { "a.psd" },
            { "beta.otf", "Plain-Bold.otf", "Plain-Regular.otf", "Blank.otf" },
            "4 polices activées pour « a.psd » (Photoshop) : Blank, Plain, beta." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostsFixture fixture;
        fixture.install({
            { .family = QStringLiteral("Plain"), .filePath = fixture.inWatched(QStringLiteral("Plain-Regular.otf")) },
            { .family = QStringLiteral("Plain"),
                .style = QStringLiteral("Bold"),
                .cssWeight = 700,
                .filePath = fixture.inWatched(QStringLiteral("Plain-Bold.otf")) },
            { .family = QStringLiteral("Blank"),
                .postScriptName = QStringLiteral("Blank"),
                .style = QString(),
                .filePath = fixture.inWatched(QStringLiteral("Blank.otf")) },
            { .family = QStringLiteral("beta"), .filePath = fixture.inWatched(QStringLiteral("beta.otf")) },
            { .family = QStringLiteral("Active"), .filePath = fixture.inWatched(QStringLiteral("Active.otf")) },
            { .family = QStringLiteral("System Sans") },
        });
        // Activated before the clearing below, so this registration is not counted, and the case
        // asking for Active-Regular finds it already active.
        QCoro::waitFor(fixture.state->activation().activate({ fixture.inWatched(QStringLiteral("Active.otf")) }));
        fixture.userRegistry.registerCalls.clear();

        // The expected paths keep c.activated order, so registration order is checked too. In the
        // code-point case the files go in request order (beta, Plain-Bold, Plain-Regular, Blank),
        // while the notice sorts the families Blank, Plain, beta.
        QCoro::waitFor(fixture.state->hostActions().activateMissingFonts(c.fonts, c.documents, HostApp::photoshop));
        QStringList expected;
        for (const QString& file : c.activated)
            expected.append(fixture.inWatched(file));
        EXPECT_EQ(fixture.registered(), expected);
        EXPECT_EQ(shownNotice(*fixture.state), c.notice);
        // isError is checked only when a notice exists. Activation notices expect false, and
        // missing-font notices expect true.
        if (c.notice) {
            EXPECT_EQ(fixture.state->notices().notice()->isError, c.isError);
        }
    }
}

TEST(HostActions, shuffleNeedsAHostAndAppliesEachSteppedFamilyToTheHostInFront)
{
    HostsFixture fixture;
    // Two families with no file. Stepping past the second one wraps back to the first, which the
    // later steps rely on.
    fixture.install({ { .family = QStringLiteral("Alpha") }, { .family = QStringLiteral("Beta") } });

    // No host: the feedback names the one that runs here and shuffle stays off.
    fixture.state->hostActions().startShuffle();
    EXPECT_FALSE(fixture.state->hostActions().shuffleActive());
    ASSERT_TRUE(fixture.state->notices().applyFeedback());
    EXPECT_EQ(fixture.state->notices().applyFeedback()->message(),
        QStringLiteral("Lancez DaVinci Resolve, puis sélectionnez du texte."));
    // Cleared so that the checks after the next step see only new feedback.
    fixture.state->notices().setApplyFeedback(std::nullopt);

    // Off, stepping applies nothing.
    fixture.state->stepping().step(+1);
    EXPECT_TRUE(fixture.runner.sources().isEmpty());

    fixture.workspace.activate(FakeWorkspace::app(10, kPhotoshopID));
    // The spy counts shuffleActiveChanged from here on, so the end of the test can show that a
    // second stopShuffle emits nothing.
    QSignalSpy active(&fixture.state->hostActions(), &HostActions::shuffleActiveChanged);
    fixture.state->hostActions().startShuffle();
    EXPECT_TRUE(fixture.state->hostActions().shuffleActive());
    EXPECT_EQ(fixture.state->hostActions().shuffleTarget(), HostApp(HostApp::photoshop));
    // startShuffle runs no script itself; only the steps after it apply a face.
    EXPECT_TRUE(fixture.runner.sources().isEmpty()); // nothing until the next step

    // This step reaches Beta, and the one after it reaches Alpha again, so stepping past the last
    // of the two families wraps to the first.
    fixture.state->stepping().step(+1);
    EXPECT_EQ(fixture.state->browsing().selectedFamily(), QStringLiteral("Beta"));
    ASSERT_TRUE(fixture.feedbackArrived());
    EXPECT_TRUE(fixture.state->notices().applyFeedback()->isApplied());
    ASSERT_EQ(fixture.runner.sources().size(), 1);
    // The script source carries the target's bundle identifier and the face's PostScript name, the
    // family followed by "-Regular".
    EXPECT_TRUE(fixture.runner.sources().first().contains(QLatin1String("com.adobe.Photoshop")));
    EXPECT_TRUE(fixture.runner.sources().first().contains(QLatin1String("Beta-Regular")));
    // A successful apply adds the family to recents.
    EXPECT_EQ(fixture.state->userLists().recents(), QStringList { "Beta" });

    // Illustrator comes to the front: the next step goes there, and it becomes the shuffle host.
    fixture.state->notices().setApplyFeedback(std::nullopt);
    // The shuffle target follows the frontmost host at each step, not the host that was in front
    // when shuffle started.
    fixture.workspace.activate(FakeWorkspace::app(11, kIllustratorID));
    fixture.state->stepping().step(+1);
    ASSERT_TRUE(fixture.feedbackArrived());
    EXPECT_EQ(fixture.state->hostActions().shuffleTarget(), HostApp(HostApp::illustrator));
    EXPECT_TRUE(fixture.runner.sources().last().contains(QLatin1String("com.adobe.illustrator")));
    EXPECT_TRUE(fixture.runner.sources().last().contains(QLatin1String("Alpha-Regular")));

    // Every host quit: the stored host serves and reports that it is not running.
    fixture.state->notices().setApplyFeedback(std::nullopt);
    // With no app running and none in front, the step falls back to the stored target,
    // illustrator. It reports notRunning, and shuffle stays on.
    fixture.workspace.running.clear();
    fixture.workspace.frontmost.reset();
    fixture.state->stepping().step(+1);
    ASSERT_TRUE(fixture.feedbackArrived());
    EXPECT_EQ(fixture.state->notices().applyFeedback()->kind(), HostBridge::ApplyResult::Kind::notRunning);
    EXPECT_EQ(fixture.state->notices().applyFeedback()->target(), HostApp(HostApp::illustrator));
    EXPECT_TRUE(fixture.state->hostActions().shuffleActive());

    fixture.state->hostActions().stopShuffle();
    EXPECT_FALSE(fixture.state->hostActions().shuffleActive());
    EXPECT_EQ(fixture.state->hostActions().shuffleTarget(), std::nullopt);
    // Counted after the first stop, so the second stop can be shown to emit no change on an
    // already inactive shuffle.
    const int changes = static_cast<int>(active.size());
    fixture.state->hostActions().stopShuffle();
    EXPECT_EQ(active.size(), changes);
}

TEST(HostActions, theHotKeyAppliesTheActiveFaceToTheHostInFront)
{
    HostsFixture fixture;
    fixture.install({ { .family = QStringLiteral("Alpha") },
        { .family = QStringLiteral("Alpha"), .style = QStringLiteral("Bold"), .cssWeight = 700 } });
    fixture.workspace.activate(FakeWorkspace::app(10, kPhotoshopID));

    // Nothing selected: nothing happens.
    fixture.state->hostActions().applyToFrontmost(fixture.state->browsing().activeRecord());
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.runner.sources().isEmpty());
    EXPECT_FALSE(fixture.state->notices().applyFeedback());

    fixture.state->browsing().setSelectedFamily(QStringLiteral("Alpha"));
    fixture.state->browsing().setSelectedFace(QStringLiteral("Alpha-Bold"));
    // Every script now fails with this code and text. The feedback kind checked below is how the
    // state classifies the failure, and a failed apply leaves recents empty.
    fixture.runner.setDefault(HostScriptOutcome::failure(-1743, QStringLiteral("Not authorized")));
    fixture.state->hostActions().applyToFrontmost(fixture.state->browsing().activeRecord());
    ASSERT_TRUE(fixture.feedbackArrived());
    EXPECT_EQ(fixture.state->notices().applyFeedback()->kind(), HostBridge::ApplyResult::Kind::notAuthorized);
    EXPECT_TRUE(fixture.runner.sources().first().contains(QLatin1String("Alpha-Bold")));
    EXPECT_TRUE(fixture.state->userLists().recents().isEmpty());

    fixture.state->notices().setApplyFeedback(std::nullopt);
    // With this success output the apply counts as applied, and the family Alpha, not the face
    // Alpha-Bold, enters recents.
    fixture.runner.setDefault(HostScriptOutcome::success(QStringLiteral("OK|1")));
    fixture.state->hostActions().applyToFrontmost(fixture.state->browsing().activeRecord());
    ASSERT_TRUE(fixture.feedbackArrived());
    EXPECT_TRUE(fixture.state->notices().applyFeedback()->isApplied());
    EXPECT_EQ(fixture.state->userLists().recents(), QStringList { "Alpha" });
}

TEST(HostActions, shuffleAppliesTheLibraryFamilyOfEachSteppedAdobeFamily)
{
    HostsFixture fixture;
    fixture.install({ { .family = QStringLiteral("Alpha") }, { .family = QStringLiteral("Gamma") } });
    // The sidebar shows the Adobe list of Beta and Gamma, and only Gamma is in the library. A
    // single step leads to exactly one script, for the library's Gamma face.
    fixture.state->browsing().setSidebarSelection(SidebarSelection::adobeFonts());
    fixture.state->adobe().setAdobeArrowFamilies(
        { adobe_test::family(QStringLiteral("Beta"), { { QStringLiteral("2"), {}, true } }),
            adobe_test::family(QStringLiteral("Gamma"), { { QStringLiteral("3"), {}, true } }) });
    fixture.workspace.activate(FakeWorkspace::app(10, kPhotoshopID));
    fixture.state->hostActions().startShuffle();
    fixture.state->stepping().step(+1);
    ASSERT_TRUE(fixture.feedbackArrived());
    ASSERT_EQ(fixture.runner.sources().size(), 1);
    EXPECT_TRUE(fixture.runner.sources().first().contains(QLatin1String("Gamma-Regular")));
    EXPECT_EQ(fixture.state->userLists().recents(), QStringList { "Gamma" });
}

TEST(HostActions, shuffleOnTheGoogleListAppliesInstalledFamiliesAndNamesTheOthers)
{
    HostsFixture fixture;
    fixture.install({ { .family = QStringLiteral("Alpha") } });
    fixture.state->browsing().setSidebarSelection(SidebarSelection::googleFonts());
    // google builds a family with an optional display name. Beta gets an empty one and Gamma a
    // distinct one, so the notices show "Beta" and "Gamma Display".
    const auto google = [](const QString& name, std::optional<QString> displayName) {
        GoogleFontFamily family;
        family.family = name;
        family.displayName = std::move(displayName);
        return family;
    };
    fixture.state->google().setGoogleArrowFamilies({ google(QStringLiteral("Alpha"), std::nullopt),
        google(QStringLiteral("Beta"), QString()), google(QStringLiteral("Gamma"), QStringLiteral("Gamma Display")) });

    // Shuffle off: the selection moves and nothing is applied or reported.
    fixture.state->stepping().step(+1);
    EXPECT_EQ(fixture.state->google().googleSelectedFamily(), QStringLiteral("Alpha"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.runner.sources().isEmpty());
    EXPECT_FALSE(fixture.state->notices().applyFeedback());

    fixture.workspace.activate(FakeWorkspace::app(10, kPhotoshopID));
    fixture.state->hostActions().startShuffle();
    // The steps go to Beta, to Gamma, then wrap to Alpha. The families that are not installed
    // report at once with no script, which is why only the installed one waits for feedback.
    const struct {
        const char* reached;
        const char* message; // nullptr: the installed family is applied
    } steps[] = {
        { "Beta", "« Beta » n'est pas installée : installez-la pour l'appliquer." },
        { "Gamma", "« Gamma Display » n'est pas installée : installez-la pour l'appliquer." },
        { "Alpha", nullptr },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.reached);
        fixture.state->notices().setApplyFeedback(std::nullopt);
        fixture.state->stepping().step(+1);
        EXPECT_EQ(fixture.state->google().googleSelectedFamily(), QString::fromUtf8(step.reached));
        if (step.message) {
            ASSERT_TRUE(fixture.state->notices().applyFeedback());
            EXPECT_EQ(fixture.state->notices().applyFeedback()->message(), QString::fromUtf8(step.message));
            EXPECT_FALSE(fixture.state->notices().applyFeedback()->isApplied());
            // The runner stays empty through the first two steps, so the single source seen at
            // Alpha is the only script run.
            EXPECT_TRUE(fixture.runner.sources().isEmpty());
        } else {
            ASSERT_TRUE(fixture.feedbackArrived());
            EXPECT_TRUE(fixture.state->notices().applyFeedback()->isApplied());
            ASSERT_EQ(fixture.runner.sources().size(), 1);
            EXPECT_TRUE(fixture.runner.sources().first().contains(QLatin1String("Alpha-Regular")));
        }
    }
    EXPECT_TRUE(fixture.state->hostActions().shuffleActive());
}
