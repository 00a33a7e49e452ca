// The order and waits of the scripted capture on virtual time, over a fake window driver that writes
// down what each stage asked of the windows and when.
#include "diagnostics/ScriptedCapture.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "diagnostics/SideFiles.h"

#include "../app/LibraryTestSupport.h"
#include "FileContents.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace std::chrono_literals;
using namespace library_test;

namespace {

// Stands in for the window system. Each request the capture makes is appended to calls as the
// virtual millisecond it came at plus a short word, so a test can compare the whole plan, waits
// included, with one list such as { "6000 forward", "6300 down" }.
class FakeDriver final : public CaptureDriver {
public:
    explicit FakeDriver(FakeScheduler& clock)
        : m_clock(clock)
    {
    }

    // Flags that tests flip before run. Without a main window, focusField, bringMainWindowForward
    // and beginHover all report failure, though each still notes its call.
    bool hasMainWindow = true;
    bool hasField = true;
    // What focusSidebar answers. Tests set missing or refused to reach the error text and the
    // focus.txt report.
    SidebarFocus sidebar = SidebarFocus::taken;
    QStringList calls;

    void setWindowWidth(double width) override { note(QStringLiteral("width %1").arg(width)); }
    bool focusField(const QString& placeholder) override
    {
        note(QStringLiteral("field ") + placeholder);
        // A field counts as found only when both the window and the field are there. A false here
        // is what produces the "Aucun champ" error.
        return hasMainWindow && hasField;
    }
    bool bringMainWindowForward() override
    {
        note(QStringLiteral("forward"));
        return hasMainWindow;
    }
    SidebarFocus focusSidebar() override
    {
        note(QStringLiteral("sidebar"));
        return sidebar;
    }
    void pressDownArrow() override { note(QStringLiteral("down")); }
    std::unique_ptr<Hover> beginHover(const QPointF& point, const QString&) override
    {
        note(QStringLiteral("hover %1,%2").arg(QString::number(point.x()), QString::number(point.y())));
        // A null hover tells the capture there is nothing to move over. As the test without a main
        // window shows, no move, probe or bubble follows.
        if (!hasMainWindow)
            return nullptr;
        return std::make_unique<FakeHover>(*this);
    }
    void captureMainWindow(const QString&) override { note(QStringLiteral("capture")); }

    // Stamps each call with the shared FakeScheduler's clock, which moves only when a test
    // advances it, so the times in calls are exact.
    void note(const QString& call) { calls.append(QString::number(m_clock.nowMs()) + QLatin1Char(' ') + call); }

private:
    // Notes the pointer's steps through the driver that made it, so they land in the same list, in
    // order, after the hover call. It holds a reference, so it must not outlive that driver.
    class FakeHover final : public Hover {
    public:
        explicit FakeHover(FakeDriver& driver)
            : m_driver(driver)
        {
        }
        void movePointer(double offset) override { m_driver.note(QStringLiteral("move %1").arg(offset)); }
        void probe() override { m_driver.note(QStringLiteral("probe")); }
        void captureBubble() override { m_driver.note(QStringLiteral("bubble")); }

    private:
        FakeDriver& m_driver;
    };

    FakeScheduler& m_clock;
};

// Each test gets a fresh state holding three families, a driver, and an output path inside the
// sandbox; the side files are named after that output.
class ScriptedCaptureTest : public ::testing::Test {
protected:
    ScriptedCaptureTest()
    {
        state = fixture.make();
        // Three families in this order give the keyboard steps a list to walk: two steps down from
        // no selection end on Probe Beta.
        AppStateLibraryTestAccess::install(*state,
            records({ { .family = QStringLiteral("Probe Alpha") }, { .family = QStringLiteral("Probe Beta") },
                { .family = QStringLiteral("Probe Gamma") } }));
        driver = std::make_shared<FakeDriver>(fixture.scheduler);
        output = fixture.sandbox.path(QStringLiteral("shot.png"));
    }

    // Runs the capture of these options to its end, or a minute of virtual time.
    void run(const QStringList& options)
    {
        // The options are parsed as a full command line: the program name, the capture flag and
        // the output path, then the stage options.
        const std::optional<CaptureOptions> parsed = CaptureOptions::parse(
            QStringList { QStringLiteral("glyphora"), QStringLiteral("--capture-fenetre"), output } + options,
            fixture.sandbox.root());
        // ASSERT_TRUE inside a void helper returns only from run, not from the test. A rejected
        // option therefore shows up as this failure followed by a wrong call list.
        ASSERT_TRUE(parsed);
        ScriptedCapture::run(*parsed, CaptureParts::of(*state), fixture.scheduler, driver);
        fixture.scheduler.advance(60s);
    }

    // Reads a side file written beside the output. The tests expect "<absent>" for a file that was
    // never written.
    QString side(const QString& name) const { return readText(SideFiles::path(output, name)); }

    StateFixture fixture;
    std::unique_ptr<AppState> state;
    std::shared_ptr<FakeDriver> driver;
    QString output;
};

// With no stage options, the only wait is the default six seconds. etat.txt then records the
// section, with "-" for no library family and no Google family.
TEST_F(ScriptedCaptureTest, withoutStageOptionsWaitsSixSecondsThenCapturesAndWritesTheState)
{
    run({});
    EXPECT_EQ(driver->calls, QStringList { "6000 capture" });
    EXPECT_EQ(side("etat.txt"), "section=all\nbibliotheque=-\ngoogle=-\n");
}

// Revealing a family the library already holds replaces the six-second wait. The capture comes at
// 5000 ms, and bibliotheque names the family.
TEST_F(ScriptedCaptureTest, revealOfAFamilyAlreadyThereTakesFiveSeconds)
{
    run({ "--reveler-depuis-google", "Probe Beta" });
    EXPECT_EQ(driver->calls, QStringList { "5000 capture" });
    EXPECT_EQ(side("etat.txt"), "section=all\nbibliotheque=Probe Beta\ngoogle=-\n");
}

TEST_F(ScriptedCaptureTest, revealShowsGoogleFontsWhileItWaitsForTheFamily)
{
    const std::optional<CaptureOptions> options = CaptureOptions::parse(
        { "glyphora", "--capture-fenetre", output, "--reveler-depuis-google", "Probe Late" }, QString());
    ScriptedCapture::run(*options, CaptureParts::of(*state), fixture.scheduler, driver);
    // Until the family is found, the sidebar shows googleFonts(); it switches back to all once the
    // family is revealed.
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::googleFonts());

    // The family reaches the library before the attempt at 3 s: the attempts left stop waiting, and 2 s
    // later it is revealed.
    fixture.scheduler.advance(2900ms);
    AppStateLibraryTestAccess::install(*state, records({ { .family = QStringLiteral("Probe Late") } }));
    // The family was installed at 2900 ms, just before an attempt, so the reveal falls at exactly
    // 5000 ms: at 4999 nothing is selected yet. The capture comes 3000 ms after the reveal, at
    // 8000.
    fixture.scheduler.advance(2099ms);
    EXPECT_EQ(state->browsing().selectedFamily(), std::nullopt);
    fixture.scheduler.advance(1ms);
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Probe Late"));
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
    fixture.scheduler.advance(60s);
    EXPECT_EQ(driver->calls, QStringList { "8000 capture" });
}

TEST_F(ScriptedCaptureTest, familyNeverInTheLibraryEndsAfterTwelveSecondsWithTheErrorAlone)
{
    const std::optional<CaptureOptions> options = CaptureOptions::parse(
        { "glyphora", "--capture-fenetre", output, "--reveler-depuis-google", "Probe \"Zeta\"", "--descendre", "1" },
        QString());
    ScriptedCapture::run(*options, CaptureParts::of(*state), fixture.scheduler, driver);
    // Nothing is written before 12000 ms. After that the error stands alone: no window call, no
    // etat.txt, and the later --descendre stage never runs. The quotes in the family name are kept
    // as given.
    fixture.scheduler.advance(11999ms);
    EXPECT_EQ(side("erreur.txt"), "<absent>");
    fixture.scheduler.advance(60s);
    EXPECT_EQ(side("erreur.txt"), "Famille introuvable dans la bibliotheque : Probe \"Zeta\"");
    EXPECT_TRUE(driver->calls.isEmpty());
    EXPECT_EQ(side("etat.txt"), "<absent>");
    EXPECT_EQ(state->browsing().selectedFamily(), std::nullopt);
}

// One row of the plan table: the case's name, the options that follow the output path, and the
// calls FakeDriver must record, in order.
struct PlanCase {
    const char* name;
    QStringList options;
    QStringList calls;
};

// ctest names the case by what this prints.
void PrintTo(const PlanCase& plan, std::ostream* os)
{
    *os << plan.name;
}

class ScriptedCapturePlanTest : public ScriptedCaptureTest, public ::testing::WithParamInterface<PlanCase> { };

// Each row gets a fresh fixture, so its clock starts at 0 ms and the plan runs for one virtual
// minute.
TEST_P(ScriptedCapturePlanTest, runsEachStageWithItsWaits)
{
    run(GetParam().options);
    // The list is compared whole, so an extra, missing or late call fails the row. In
    // everyStageInOrder, the width at 1000 ms pushes each later stage back by that second, and
    // --section adds 3000 ms, which puts the field at 10000.
    EXPECT_EQ(driver->calls, GetParam().calls);
}

// Reading the times: after the default 6000 ms, forward is asked, then 300 ms pass, each arrow
// press is followed by 80 ms, and 1000 ms follow the last press, so three presses end at 6300 + 3
// × 80 + 1000 = 7540. A hover moves from -30 to 0 in steps of 3 every 30 ms, probes 30 ms later,
// and captures the bubble 3000 ms after the probe. Cases are named by their name field.
INSTANTIATE_TEST_SUITE_P(Stages, ScriptedCapturePlanTest,
    ::testing::Values(PlanCase { "width", { "--largeur", "900" }, { "1000 width 900", "7000 capture" } },
        PlanCase { "widthNotANumber", { "--largeur", "9OO" }, { "6000 capture" } },
        PlanCase { "unknownSectionStillWaits", { "--section", "musique" }, { "9000 capture" } },
        PlanCase { "invalidViewModeAloneWaitsNothing", { "--affichage", "mosaique" }, { "6000 capture" } },
        PlanCase { "sectionAndViewModeWaitOnce", { "--section", "adobe", "--affichage", "list" }, { "9000 capture" } },
        PlanCase { "fieldFocus", { "--focaliser", "Rechercher une police" },
            { "6000 field Rechercher une police", "7000 capture" } },
        PlanCase { "threeDownArrows", { "--touches-bas", "3" },
            { "6000 forward", "6300 down", "6380 down", "6460 down", "7540 capture" } },
        PlanCase { "downArrowsAfterTheSidebar", { "--touches-bas", "2", "--clic-barre-laterale", "x" },
            { "6000 forward", "6300 sidebar", "6300 down", "6380 down", "7460 capture" } },
        PlanCase { "noDownArrowsStillWaits", { "--touches-bas", "0", "--clic-barre-laterale", "x" },
            { "6000 forward", "6300 sidebar", "7300 capture" } },
        PlanCase { "negativeCountPressesNothing", { "--touches-bas", "-4" }, { "6000 forward", "7300 capture" } },
        PlanCase { "sidebarFlagWithoutArrowsDoesNothing", { "--clic-barre-laterale", "x" }, { "6000 capture" } },
        PlanCase { "sidebarFlagLastDoesNothing", { "--touches-bas", "1", "--clic-barre-laterale" },
            { "6000 forward", "6300 down", "7380 capture" } },
        PlanCase { "keyboardSteps", { "--descendre", "2" }, { "7120 capture" } },
        PlanCase { "hover", { "--survol", "100,40" },
            { "6000 hover 100,40", "6000 move -30", "6030 move -27", "6060 move -24", "6090 move -21", "6120 move -18",
                "6150 move -15", "6180 move -12", "6210 move -9", "6240 move -6", "6270 move -3", "6300 move 0",
                "6330 probe", "9330 bubble", "9330 capture" } },
        PlanCase { "hoverNeedsTwoNumbers", { "--survol", "1,2,3" }, { "6000 capture" } },
        PlanCase { "everyStageInOrder",
            { "--survol", "5,,6", "--descendre", "1", "--touches-bas", "1", "--focaliser", "F", "--section", "toutes",
                "--largeur", "1200.5" },
            { "1000 width 1200.5", "10000 field F", "11000 forward", "11300 down", "13440 hover 5,6", "13440 move -30",
                "13470 move -27", "13500 move -24", "13530 move -21", "13560 move -18", "13590 move -15",
                "13620 move -12", "13650 move -9", "13680 move -6", "13710 move -3", "13740 move 0", "13770 probe",
                "16770 bubble", "16770 capture" } }),
    [](const ::testing::TestParamInfo<PlanCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ScriptedCaptureTest, keyboardStepsFollowTheListTheSidebarShows)
{
    run({ "--descendre", "2" });
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Probe Beta"));

    // On the duplicates list a step moves nothing, but the waits stay.
    driver->calls.clear();
    // The selection is cleared so the second run starts from nothing on the duplicates list. The
    // clock is not reset, so the expected time is taken relative to start.
    state->browsing().setSelectedFamily(std::nullopt);
    state->browsing().setSidebarSelection(SidebarSelection::duplicates());
    const qint64 start = fixture.scheduler.nowMs();
    run({ "--descendre", "2" });
    EXPECT_EQ(state->browsing().selectedFamily(), std::nullopt);
    // 7120 ms is the default 6000 plus 1000 and 60 per step for two steps, the same as the
    // keyboardSteps row, even though no family moves.
    EXPECT_EQ(driver->calls, QStringList { QString::number(start + 7120) + " capture" });
    EXPECT_EQ(side("etat.txt"), "section=duplicates\nbibliotheque=-\ngoogle=-\n");
}

TEST_F(ScriptedCaptureTest, sectionNamesSelectTheirSection)
{
    const struct {
        const char* section;
        SidebarSelection expected;
    } cases[] = {
        { "google", SidebarSelection::googleFonts() },
        { "adobe", SidebarSelection::adobeFonts() },
        { "toutes", SidebarSelection::all() },
    };
    // Each row first sets favorites so that any change shows, and passes a valid view mode to
    // check that section and view mode both apply in one run.
    for (const auto& row : cases) {
        state->browsing().setSidebarSelection(SidebarSelection::favorites());
        run({ "--section", row.section, "--affichage", "waterfall" });
        EXPECT_EQ(state->browsing().sidebarSelection(), row.expected) << row.section;
        EXPECT_EQ(state->browsing().viewMode(), Browsing::ViewMode::waterfall);
    }
    state->browsing().setSidebarSelection(SidebarSelection::favorites());
    // Section names match only as written: "Google" with a capital leaves the favorites selection
    // in place.
    run({ "--section", "Google" });
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::favorites());
}

TEST_F(ScriptedCaptureTest, failuresThatEndTheCaptureLeaveOnlyTheirErrorText)
{
    const struct {
        QStringList options;
        bool hasField;
        CaptureDriver::SidebarFocus sidebar;
        QString error;
    } cases[] = {
        { { "--focaliser", "Rechercher" }, false, CaptureDriver::SidebarFocus::taken,
            "Aucun champ avec le texte d'invite : Rechercher" },
        { { "--focaliser", "" }, false, CaptureDriver::SidebarFocus::taken, "Aucun champ avec le texte d'invite : " },
        { { "--touches-bas", "3", "--clic-barre-laterale", "1" }, true, CaptureDriver::SidebarFocus::missing,
            "Barre laterale introuvable" },
    };
    for (const auto& row : cases) {
        // The rows share one fixture, so the previous row's erreur.txt and calls are cleared
        // first; otherwise the first row's results would satisfy the later checks.
        QFile::remove(SideFiles::path(output, "erreur.txt"));
        driver->calls.clear();
        driver->hasField = row.hasField;
        driver->sidebar = row.sidebar;
        run(row.options);
        // An empty placeholder still gets its error, with the text ending after the colon.
        EXPECT_EQ(side("erreur.txt"), row.error);
        // No capture, no arrow press, no etat.txt and no focus.txt: a failing stage ends the run
        // before any step that follows it.
        EXPECT_FALSE(driver->calls.join(' ').contains("capture")) << driver->calls.join(", ").toStdString();
        EXPECT_FALSE(driver->calls.join(' ').contains("down"));
        EXPECT_EQ(side("etat.txt"), "<absent>");
        EXPECT_EQ(side("focus.txt"), "<absent>");
    }
}

TEST_F(ScriptedCaptureTest, sidebarFocusIsReportedTakenOrRefused)
{
    run({ "--touches-bas", "1", "--clic-barre-laterale", "oui" });
    EXPECT_EQ(side("focus.txt"), "clic barre laterale : focus pris\n");
    driver->sidebar = CaptureDriver::SidebarFocus::refused;
    // The second run reuses the same driver without clearing calls, so the two presses counted
    // below are one per run.
    run({ "--touches-bas", "1", "--clic-barre-laterale", "oui" });
    EXPECT_EQ(side("focus.txt"), "clic barre laterale : focus refuse\n");
    // The refusal does not stop the presses.
    EXPECT_EQ(driver->calls.filter("down").size(), 2);
}

TEST_F(ScriptedCaptureTest, withoutAMainWindowTheWindowStagesAreSkipped)
{
    driver->hasMainWindow = false;
    run({ "--touches-bas", "2", "--clic-barre-laterale", "x", "--survol", "10,10" });
    // Forward and hover are still asked but fail, so the sidebar, the arrows and the moves are all
    // skipped. The capture still comes at 6000 ms with the state written. focus.txt stays absent
    // because the sidebar was never asked.
    EXPECT_EQ(driver->calls, (QStringList { "6000 forward", "6000 hover 10,10", "6000 capture" }));
    EXPECT_EQ(side("focus.txt"), "<absent>");
    EXPECT_EQ(side("etat.txt"), "section=all\nbibliotheque=-\ngoogle=-\n");
}

TEST_F(ScriptedCaptureTest, stateGoingAwayEndsTheCaptureQuietly)
{
    const std::optional<CaptureOptions> options
        = CaptureOptions::parse({ "glyphora", "--capture-fenetre", output, "--descendre", "3" }, QString());
    ScriptedCapture::run(*options, CaptureParts::of(*state), fixture.scheduler, driver);
    // At 6030 ms the three keyboard steps have begun but not ended; they would end at 6000 + 1000
    // + 3 × 60. Dropping the state now ends the run, and the rest of the minute records nothing.
    fixture.scheduler.advance(6030ms);
    state.reset();
    fixture.scheduler.advance(60s);
    EXPECT_TRUE(driver->calls.isEmpty());
    EXPECT_EQ(side("etat.txt"), "<absent>");
}

TEST_F(ScriptedCaptureTest, aSuccessfulRunLeavesTheErrorOfAnEarlierOne)
{
    SideFiles::writeSideText(output, "erreur.txt", "ancienne");
    // A successful run writes etat.txt but leaves an erreur.txt written before it untouched.
    run({});
    EXPECT_EQ(side("erreur.txt"), "ancienne");
    EXPECT_EQ(side("etat.txt"), "section=all\nbibliotheque=-\ngoogle=-\n");
}

} // namespace
