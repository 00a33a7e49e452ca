#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/Notices.h"
#include "platform/Settings.h"

#include "FakeScheduler.h"
#include "Sandbox.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <limits>

using namespace std::chrono_literals;

namespace {

// A state over a private sandbox, virtual time and its own user defaults.
struct StateFixture {
    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings{sandbox.path(QStringLiteral("defaults.json"))};
    StateBuilder builder;

    std::unique_ptr<AppState> make() { return builder.withScheduler(&scheduler).withSettings(&settings).build(); }
};

FontRecord face(const QString& family, const QString& postScriptName)
{
    FontRecord record;
    record.family = family;
    record.postScriptName = postScriptName;
    return record;
}

}  // namespace

TEST(AppState, previewSettingsReadOnlyNumbersAndAreWrittenAtEveryAssignment)
{
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        double expected;
    };
    const Case cases[] = {
        { "absent", std::nullopt, 34 },
        { "text", QVariant(QStringLiteral("40")), 34 },
        { "integer", QVariant(40), 40 },
        { "real", QVariant(12.5), 12.5 },
        // Bounded to the slider's range: a huge size once grew the rows without end, and kept doing so
        // at every launch since it was saved.
        { "huge", QVariant(1e6), 110 },
        { "beyond any row height", QVariant(1e12), 110 },
        { "negative", QVariant(-3), 12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateFixture fixture;
        if (c.stored)
            fixture.settings.setValue(QStringLiteral("previewSize"), *c.stored);
        EXPECT_EQ(fixture.make()->browsing().previewSize(), c.expected);
    }

    StateFixture fixture;
    fixture.settings.setValue(QStringLiteral("previewText"), QString());
    auto state = fixture.make();
    EXPECT_EQ(state->browsing().previewText(), QString());  // a stored empty text is kept

    // An equal assignment redraws nothing but is written all the same.
    QSignalSpy textSpy(&state->browsing(), &Browsing::previewTextChanged);
    QSignalSpy sizeSpy(&state->browsing(), &Browsing::previewSizeChanged);
    fixture.settings.remove(QStringLiteral("previewText"));
    fixture.settings.remove(QStringLiteral("previewSize"));
    state->browsing().setPreviewText(QString());
    state->browsing().setPreviewSize(34);
    EXPECT_EQ(textSpy.count(), 0);
    EXPECT_EQ(sizeSpy.count(), 0);
    EXPECT_EQ(fixture.settings.string(QStringLiteral("previewText")), QString());
    EXPECT_EQ(fixture.settings.number(QStringLiteral("previewSize")), 34.0);
    state->browsing().setPreviewText(QStringLiteral("Hamburgefonstiv"));
    EXPECT_EQ(textSpy.count(), 1);
    state->browsing().setPreviewSize(1e6);
    EXPECT_EQ(state->browsing().previewSize(), 110);
    EXPECT_EQ(fixture.settings.number(QStringLiteral("previewSize")), 110.0);
    state->browsing().setPreviewSize(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(state->browsing().previewSize(), 110);
    EXPECT_EQ(StateFixture().make()->browsing().previewText(), QStringLiteral("Glyphora"));
}

TEST(AppState, effectiveViewModeShowsTheGridForDuplicatesOnly)
{
    StateFixture fixture;
    auto state = fixture.make();
    QSignalSpy effective(&state->browsing(), &Browsing::effectiveViewModeChanged);
    state->browsing().setViewMode(Browsing::ViewMode::compare);
    EXPECT_EQ(state->browsing().effectiveViewMode(), Browsing::ViewMode::compare);
    state->browsing().setSidebarSelection(SidebarSelection::duplicates());
    EXPECT_EQ(state->browsing().effectiveViewMode(), Browsing::ViewMode::grid);
    EXPECT_EQ(state->browsing().viewMode(), Browsing::ViewMode::compare);
    state->browsing().setSidebarSelection(SidebarSelection::all());
    EXPECT_EQ(state->browsing().effectiveViewMode(), Browsing::ViewMode::compare);
    EXPECT_EQ(effective.count(), 3);

    EXPECT_EQ(Browsing::viewModeFromRawValue(QStringLiteral("grid")), Browsing::ViewMode::grid);
    EXPECT_EQ(Browsing::viewModeFromRawValue(QStringLiteral("Grid")), std::nullopt);
    EXPECT_EQ(Browsing::viewModeFromRawValue(QStringLiteral("waterfall")), Browsing::ViewMode::waterfall);
}

TEST(AppState, aNoticeReplacesTheShownOneAndClearsAfterItsLastPost)
{
    StateFixture fixture;
    auto state = fixture.make();
    QSignalSpy spy(&state->notices(), &Notices::noticeChanged);
    const Notices::Notice plain { QStringLiteral("Famille activée"), false };

    // The same notice twice, 3 s apart: one change, cleared 4 s after the second post.
    state->notices().setNotice(plain);
    fixture.scheduler.advance(3s);
    state->notices().setNotice(plain);
    EXPECT_EQ(spy.count(), 1);
    fixture.scheduler.advance(3999ms);
    EXPECT_EQ(state->notices().notice(), plain);
    fixture.scheduler.advance(1ms);
    EXPECT_EQ(state->notices().notice(), std::nullopt);
    EXPECT_EQ(spy.count(), 2);

    // The same text as an error, in a later turn of the event loop, is a change and stays 6 s.
    state->notices().setNotice(plain);
    QCoreApplication::processEvents();
    state->notices().setNotice(Notices::Notice { plain.text, true });
    EXPECT_EQ(spy.count(), 4);
    fixture.scheduler.advance(5999ms);
    EXPECT_TRUE(state->notices().notice());
    fixture.scheduler.advance(1ms);
    EXPECT_FALSE(state->notices().notice());

    // An error replaced 1 s later by a plain notice: cleared 4 s after that; the error's timer is gone.
    spy.clear();
    state->notices().setNotice(Notices::Notice { QStringLiteral("Échec"), true });
    fixture.scheduler.advance(1s);
    QCoreApplication::processEvents();
    state->notices().setNotice(plain);
    fixture.scheduler.advance(4s);
    EXPECT_FALSE(state->notices().notice());
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(fixture.scheduler.pendingCount(), 0);

    // Hiding at once leaves the old dismissal to end silently.
    spy.clear();
    state->notices().setNotice(plain);
    state->notices().setNotice(std::nullopt);
    EXPECT_EQ(spy.count(), 2);
    fixture.scheduler.runAll();
    EXPECT_EQ(spy.count(), 2);

    // A dismissal pending when the state goes away does nothing.
    state->notices().setNotice(plain);
    state.reset();
    fixture.scheduler.runAll();
}

// Two notices of one start (the index found damaged, a FIFO among the fonts) were posted one after the
// other, and the second replaced the first before the window painted it. Notices posted in one turn of the
// event loop are shown together, one per line; a later turn replaces them.
TEST(AppState, noticesPostedTogetherAreAllShown)
{
    StateFixture fixture;
    auto state = fixture.make();
    QSignalSpy spy(&state->notices(), &Notices::noticeChanged);
    const Notices::Notice damaged { QStringLiteral("L'index était endommagé."), true };
    const Notices::Notice fifo { QStringLiteral("« x.ttf » n'est pas un fichier ordinaire."), true };
    const Notices::Notice plain { QStringLiteral("Famille activée"), false };

    state->notices().setNotice(damaged);
    state->notices().setNotice(fifo);
    state->notices().setNotice(damaged); // already shown: nothing changes
    state->notices().setNotice(plain);
    EXPECT_EQ(state->notices().notice(),
        (Notices::Notice { damaged.text + QLatin1Char('\n') + fifo.text + QLatin1Char('\n') + plain.text, true }));
    EXPECT_EQ(spy.count(), 3);
    // An error among them keeps them 6 s.
    fixture.scheduler.advance(5999ms);
    EXPECT_TRUE(state->notices().notice());
    fixture.scheduler.advance(1ms);
    EXPECT_FALSE(state->notices().notice());

    // A notice of a later turn replaces them.
    state->notices().setNotice(damaged);
    state->notices().setNotice(fifo);
    QCoreApplication::processEvents();
    state->notices().setNotice(plain);
    EXPECT_EQ(state->notices().notice(), plain);
}

TEST(AppState, applyFeedbackClearsAfterTheDelayOfItsCase)
{
    struct Case {
        const char* name;
        HostBridge::ApplyResult result;
        std::chrono::milliseconds delay;
    };
    const Case cases[] = {
        {"applied", HostBridge::ApplyResult::applied(3, HostApp::photoshop), 2200ms},
        {"failed", HostBridge::ApplyResult::failed(QStringLiteral("Aucune sélection"), HostApp::indesign), 5000ms},
        {"not authorized", HostBridge::ApplyResult::notAuthorized(HostApp::afterEffects), 5000ms},
        {"not running", HostBridge::ApplyResult::notRunning(HostApp::davinciResolve), 5000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateFixture fixture;
        auto state = fixture.make();
        state->notices().setApplyFeedback(c.result);
        fixture.scheduler.advance(c.delay - 1ms);
        EXPECT_TRUE(state->notices().applyFeedback());
        fixture.scheduler.advance(1ms);
        EXPECT_FALSE(state->notices().applyFeedback());
    }

    // A second result with the same message is no change, but its own case sets the new delay.
    StateFixture fixture;
    auto state = fixture.make();
    QSignalSpy spy(&state->notices(), &Notices::applyFeedbackChanged);
    const auto applied = HostBridge::ApplyResult::applied(3, HostApp::photoshop);
    state->notices().setApplyFeedback(HostBridge::ApplyResult::failed(applied.message()));
    fixture.scheduler.advance(1s);
    state->notices().setApplyFeedback(applied);
    EXPECT_EQ(spy.count(), 1);
    fixture.scheduler.advance(2200ms);
    EXPECT_FALSE(state->notices().applyFeedback());
    EXPECT_EQ(spy.count(), 2);
}

TEST(AppState, comparisonSetsHoldFourAndRefuseTheFifthSilently)
{
    StateFixture fixture;
    auto state = fixture.make();
    QSignalSpy spy(&state->browsing(), &Browsing::comparisonSetChanged);
    const QStringList four{QStringLiteral("A-Regular"), QStringLiteral("B-Regular"), QStringLiteral("C-Regular"),
                           QStringLiteral("a-regular")};  // letter case makes a different entry
    for (const QString& name : four)
        state->browsing().toggleComparison(name);
    EXPECT_EQ(state->browsing().comparisonSet(), four);
    state->browsing().toggleComparison(QStringLiteral("E-Regular"));
    EXPECT_EQ(state->browsing().comparisonSet(), four);
    EXPECT_EQ(spy.count(), 4);
    EXPECT_FALSE(state->notices().notice());

    state->browsing().toggleComparison(QStringLiteral("B-Regular"));
    state->browsing().toggleComparison(QStringLiteral("E-Regular"));
    EXPECT_EQ(state->browsing().comparisonSet(), (QStringList{QStringLiteral("A-Regular"), QStringLiteral("C-Regular"),
                                                   QStringLiteral("a-regular"), QStringLiteral("E-Regular")}));
    // Toggling a present name twice moves it to the end.
    state->browsing().toggleComparison(QStringLiteral("A-Regular"));
    state->browsing().toggleComparison(QStringLiteral("A-Regular"));
    EXPECT_EQ(state->browsing().comparisonSet().last(), QStringLiteral("A-Regular"));

    for (const char* family : {"Inter", "Lora", "Roboto", "Rubik", "Zilla Slab"})
        state->google().toggleGoogleCompare(QString::fromUtf8(family));
    EXPECT_EQ(state->google().googleCompare(),
        (QStringList {
            QStringLiteral("Inter"), QStringLiteral("Lora"), QStringLiteral("Roboto"), QStringLiteral("Rubik") }));
}

TEST(AppState, revealResetsFiltersAndSelectionAndSetsTheScrollTarget)
{
    StateFixture fixture;
    auto state = fixture.make();
    Filters narrowed;
    narrowed.search = QStringLiteral("mono");
    narrowed.onlyItalic = true;
    state->browsing().setFilters(narrowed);
    state->browsing().setSidebarSelection(SidebarSelection::tag(QStringLiteral("titrage")));
    state->browsing().setViewMode(Browsing::ViewMode::list);

    state->browsing().reveal(face(QStringLiteral("Glyphora Fixture"), QStringLiteral("GlyphoraFixture-Bold")));
    EXPECT_FALSE(state->browsing().filters().isActive());
    EXPECT_TRUE(state->browsing().sidebarSelection() == SidebarSelection::all());
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Glyphora Fixture"));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("GlyphoraFixture-Bold"));
    EXPECT_EQ(state->browsing().scrollTarget(), QStringLiteral("Glyphora Fixture"));
    EXPECT_EQ(state->browsing().viewMode(), Browsing::ViewMode::list);

    // Observers of the filters hear of a reveal even when the filters already were the defaults.
    QSignalSpy filtersSpy(&state->browsing(), &Browsing::filtersChanged);
    QSignalSpy selectionSpy(&state->browsing(), &Browsing::selectedFamilyChanged);
    state->browsing().reveal(face(QStringLiteral("Glyphora Fixture"), QStringLiteral("GlyphoraFixture-Bold")));
    EXPECT_EQ(filtersSpy.count(), 1);
    EXPECT_EQ(selectionSpy.count(), 0);

    // A family is revealed on its representative face.
    FontRecord bold = face(QStringLiteral("Probe Alpha"), QStringLiteral("ProbeAlpha-Bold"));
    bold.weight = 0.6;
    const FontFamily family{QStringLiteral("Probe Alpha"),
                            {bold, face(QStringLiteral("Probe Alpha"), QStringLiteral("ProbeAlpha-Regular"))}};
    state->browsing().reveal(family);
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("ProbeAlpha-Regular"));
    EXPECT_EQ(state->browsing().scrollTarget(), QStringLiteral("Probe Alpha"));
}
