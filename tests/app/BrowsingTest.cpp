/*
 * Tests of the Browsing state: preview text and size read from settings and written back, the
 * duplicates sidebar showing the grid without changing the chosen mode, comparison sets capped at
 * four, and reveal resetting the filters and the sidebar. Each test builds its state through
 * StateFixture. Settings seeded on the fixture before make() are what the new state reads, so a
 * case can set up stored values first and then inspect what the state reports.
 */
#include "app/Browsing.h"
#include "app/AppState.h"
#include "app/GoogleFontsState.h"
#include "app/Notices.h"

#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <limits>

using library_test::StateFixture;

namespace {

// Only the family and PostScript name are set, and every other field keeps FontRecord's defaults.
// That is enough for reveal, which the tests check only by family and face name.
FontRecord face(const QString& family, const QString& postScriptName)
{
    FontRecord record;
    record.family = family;
    record.postScriptName = postScriptName;
    return record;
}

} // namespace

TEST(Browsing, previewSettingsReadOnlyNumbersAndAreWrittenAtEveryAssignment)
{
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        double expected;
    };
    // Only numeric values are taken. The text "40" falls back to the default 34, like an absent
    // key, while the integer 40 and the real 12.5 are used as they are. The expected values keep
    // the size between 12 and 110, so 1e6 and 1e12 read as 110 and -3 reads as 12.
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
        // Each case gets a fresh fixture, so a size stored for one case cannot reach the state
        // built for the next.
        StateFixture fixture;
        if (c.stored)
            fixture.settings.setValue(QStringLiteral("previewSize"), *c.stored);
        EXPECT_EQ(fixture.make()->browsing().previewSize(), c.expected);
    }

    StateFixture fixture;
    // Storing an empty text explicitly checks that a stored empty string is told apart from an
    // absent key. An absent key gives the default text checked at the end.
    fixture.settings.setValue(QStringLiteral("previewText"), QString());
    auto state = fixture.make();
    EXPECT_EQ(state->browsing().previewText(), QString()); // a stored empty text is kept

    // An equal assignment redraws nothing but is written all the same.
    QSignalSpy textSpy(&state->browsing(), &Browsing::previewTextChanged);
    QSignalSpy sizeSpy(&state->browsing(), &Browsing::previewSizeChanged);
    // The keys are removed first, so the reads below can only succeed if the setters themselves
    // write to the settings.
    fixture.settings.remove(QStringLiteral("previewText"));
    fixture.settings.remove(QStringLiteral("previewSize"));
    // Both values equal what the state already holds: the stored empty text, and the size 34 it
    // defaulted to because no size was stored. No change signal fires, yet both values reach the
    // settings.
    state->browsing().setPreviewText(QString());
    state->browsing().setPreviewSize(34);
    EXPECT_EQ(textSpy.count(), 0);
    EXPECT_EQ(sizeSpy.count(), 0);
    EXPECT_EQ(fixture.settings.string(QStringLiteral("previewText")), QString());
    EXPECT_EQ(fixture.settings.number(QStringLiteral("previewSize")), 34.0);
    state->browsing().setPreviewText(QStringLiteral("Hamburgefonstiv"));
    EXPECT_EQ(textSpy.count(), 1);
    // An assigned size is bounded like a stored one, so 1e6 reads back and is saved as 110.
    state->browsing().setPreviewSize(1e6);
    EXPECT_EQ(state->browsing().previewSize(), 110);
    EXPECT_EQ(fixture.settings.number(QStringLiteral("previewSize")), 110.0);
    // A NaN size is refused, and the previous 110 stays in place.
    state->browsing().setPreviewSize(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(state->browsing().previewSize(), 110);
    // A fixture with nothing stored reports the default preview text.
    EXPECT_EQ(StateFixture().make()->browsing().previewText(), QStringLiteral("Glyphora"));
}

TEST(Browsing, effectiveViewModeShowsTheGridForDuplicatesOnly)
{
    StateFixture fixture;
    auto state = fixture.make();
    QSignalSpy effective(&state->browsing(), &Browsing::effectiveViewModeChanged);
    state->browsing().setViewMode(Browsing::ViewMode::compare);
    EXPECT_EQ(state->browsing().effectiveViewMode(), Browsing::ViewMode::compare);
    // The duplicates selection forces the effective mode to grid but keeps the chosen compare
    // mode, so returning to all shows compare again.
    state->browsing().setSidebarSelection(SidebarSelection::duplicates());
    EXPECT_EQ(state->browsing().effectiveViewMode(), Browsing::ViewMode::grid);
    EXPECT_EQ(state->browsing().viewMode(), Browsing::ViewMode::compare);
    state->browsing().setSidebarSelection(SidebarSelection::all());
    EXPECT_EQ(state->browsing().effectiveViewMode(), Browsing::ViewMode::compare);
    // Three changes: the first setViewMode changed the effective mode, and each of the two sidebar
    // switches changed it again.
    EXPECT_EQ(effective.count(), 3);

    EXPECT_EQ(Browsing::viewModeFromRawValue(QStringLiteral("grid")), Browsing::ViewMode::grid);
    // Raw values match only with exact case, so "Grid" gives no mode.
    EXPECT_EQ(Browsing::viewModeFromRawValue(QStringLiteral("Grid")), std::nullopt);
    EXPECT_EQ(Browsing::viewModeFromRawValue(QStringLiteral("waterfall")), Browsing::ViewMode::waterfall);
}

TEST(Browsing, comparisonSetsHoldFourAndRefuseTheFifthSilently)
{
    StateFixture fixture;
    auto state = fixture.make();
    QSignalSpy spy(&state->browsing(), &Browsing::comparisonSetChanged);
    const QStringList four { QStringLiteral("A-Regular"), QStringLiteral("B-Regular"), QStringLiteral("C-Regular"),
        QStringLiteral("a-regular") }; // letter case makes a different entry
    for (const QString& name : four)
        state->browsing().toggleComparison(name);
    EXPECT_EQ(state->browsing().comparisonSet(), four);
    // The fifth name is dropped without any signal or notice. The spy still counts only the four
    // additions.
    state->browsing().toggleComparison(QStringLiteral("E-Regular"));
    EXPECT_EQ(state->browsing().comparisonSet(), four);
    EXPECT_EQ(spy.count(), 4);
    EXPECT_FALSE(state->notices().notice());

    // Removing B frees a slot, so E is appended after the three that remain, in their existing
    // order.
    state->browsing().toggleComparison(QStringLiteral("B-Regular"));
    state->browsing().toggleComparison(QStringLiteral("E-Regular"));
    EXPECT_EQ(state->browsing().comparisonSet(),
        (QStringList { QStringLiteral("A-Regular"), QStringLiteral("C-Regular"), QStringLiteral("a-regular"),
            QStringLiteral("E-Regular") }));
    // Toggling a present name twice moves it to the end.
    state->browsing().toggleComparison(QStringLiteral("A-Regular"));
    state->browsing().toggleComparison(QStringLiteral("A-Regular"));
    EXPECT_EQ(state->browsing().comparisonSet().last(), QStringLiteral("A-Regular"));

    // The Google compare list is capped at four the same way, so the fifth family, Zilla Slab, is
    // left out.
    for (const char* family : { "Inter", "Lora", "Roboto", "Rubik", "Zilla Slab" })
        state->google().toggleGoogleCompare(QString::fromUtf8(family));
    EXPECT_EQ(state->google().googleCompare(),
        (QStringList {
            QStringLiteral("Inter"), QStringLiteral("Lora"), QStringLiteral("Roboto"), QStringLiteral("Rubik") }));
}

TEST(Browsing, revealResetsFiltersAndSelectionAndSetsTheScrollTarget)
{
    StateFixture fixture;
    auto state = fixture.make();
    Filters narrowed;
    narrowed.search = QStringLiteral("mono");
    narrowed.onlyItalic = true;
    state->browsing().setFilters(narrowed);
    state->browsing().setSidebarSelection(SidebarSelection::tag(QStringLiteral("titrage")));
    state->browsing().setViewMode(Browsing::ViewMode::list);

    // Reveal clears the filters, returns the sidebar to all, selects the face's family and face
    // and sets the scroll target. The view mode stays at list.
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
    // The family selected is already this one, so no selection signal fires.
    EXPECT_EQ(selectionSpy.count(), 0);

    // A family is revealed on its representative face.
    FontRecord bold = face(QStringLiteral("Probe Alpha"), QStringLiteral("ProbeAlpha-Bold"));
    // The bold is made heavier, and the test expects the Regular face, listed second, to be the
    // family's representative. Reveal therefore selects that face, not the first one listed.
    bold.weight = 0.6;
    const FontFamily family { QStringLiteral("Probe Alpha"),
        { bold, face(QStringLiteral("Probe Alpha"), QStringLiteral("ProbeAlpha-Regular")) } };
    state->browsing().reveal(family);
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("ProbeAlpha-Regular"));
    EXPECT_EQ(state->browsing().scrollTarget(), QStringLiteral("Probe Alpha"));
}
