// The activation pill over a loaded library whose "Glyphora Fixture" lies partly in a watched folder
// (SplitFamilyWorld).
#include "ui/widgets/ActivationToggle.h"
#include "app/LibraryState.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"

#include "../browser/RowsFixture.h"
#include "../browser/SplitFamilyWorld.h"

#include "Eventually.h"
#include "library/ActivationManager.h"

#include <QCoro/QCoroTask>

#include <QHBoxLayout>
#include <QImage>

using namespace rows_test;

namespace {

// The pill in a shown window, beside another widget so that a hidden pill leaves room to it.
struct ShownPill {
    // Puts the pill in a 300×60 window, followed by a stretch, so a hidden pill gives its room to
    // the stretch.
    ShownPill(AppState& state, const FontFamily& family, bool compact)
    {
        window.setGeometry(300, 300, 300, 60);
        auto* layout = new QHBoxLayout(&window);
        pill = new ActivationToggle(
            state.library(), state.activation(), state.folderLibrary(), family, compact, &window);
        layout->addWidget(pill);
        layout->addStretch(1);
        window.show();
        // Lets the show and the layout run now, so isVisible() and the widget sizes reflect the
        // real state when a test reads them.
        QCoreApplication::processEvents();
    }
    QWidget window;
    // Owned by the window through its parent, so it is deleted with the ShownPill.
    ActivationToggle* pill;
};

// The colour at the middle of the dot.
QColor dotColour(ActivationToggle& pill)
{
    // Renders the pill offscreen and samples the dot's centre: x is the horizontal padding for the
    // pill's mode plus half the dot size, and y is half the height.
    QImage image(pill.size(), QImage::Format_ARGB32_Premultiplied);
    // A white background makes an undrawn or pale dot fail looksGreen, because its three channels
    // are equal.
    image.fill(Qt::white);
    pill.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const int padding = pill.isCompact() ? ActivationToggle::kCompactPaddingH : ActivationToggle::kPaddingH;
    return image.pixelColor(padding + ActivationToggle::kDotSize / 2, pill.height() / 2);
}

bool looksGreen(const QColor& colour)
{
    // Green must beat both red and blue by more than 60. For example (40, 180, 60) passes, while
    // white (255, 255, 255) and grey fail.
    return colour.green() > colour.red() + 60 && colour.green() > colour.blue() + 60;
}

} // namespace

TEST(ActivationToggle, aSystemFamilyHasNoPillAtAll)
{
    SplitFamilyWorld world;
    const FontFamily fixed = world.family(QStringLiteral("Glyphora Fixed"));
    // The fixed family has a single face, which lies outside the watched folder, so it is a system
    // family.
    ASSERT_EQ(fixed.faces.size(), 1);
    for (bool compact : { false, true }) {
        ShownPill shown(*world.state, fixed, compact);
        // For both modes, a system family gets no visible pill, no hover anchor and an empty
        // label.
        EXPECT_EQ(shown.pill->drawnState(), LibraryState::ActivationState::system);
        EXPECT_FALSE(shown.pill->isVisible());
        EXPECT_EQ(HoverHelp::anchorOf(shown.pill), nullptr);
        EXPECT_EQ(shown.pill->label(), QString());
    }
}

TEST(ActivationToggle, pillTable)
{
    SplitFamilyWorld world;
    const FontFamily fixture = world.family(QStringLiteral("Glyphora Fixture"));
    // The fixture splits its three faces: regular and bold under the watched folder, italic under
    // the system fonts. The two asserts below guard that split, which the case table relies on.
    ASSERT_EQ(fixture.faces.size(), 3);
    const QString regular = world.path(fixture, QStringLiteral("Regular"));
    const QString bold = world.path(fixture, QStringLiteral("Bold"));
    const QString italic = world.path(fixture, QStringLiteral("Italic"));
    ASSERT_TRUE(regular.startsWith(world.watched) && bold.startsWith(world.watched));
    ASSERT_TRUE(italic.startsWith(world.systemFonts));

    struct Case {
        const char* name;
        QStringList activeBefore;
        bool compact;
        LibraryState::ActivationState drawn;
        const char* label;
        const char* helpTitle;
        bool green;
        QSet<QString> activeAfter;
    };
    // A green case is drawn active or partial, and its click unregisters the active watched files.
    // Any other case registers every watched file. activeAfter is the whole active set once the
    // click has settled, italic included.
    const Case cases[] = {
        // The italic, outside every watched folder, is left alone by the click although it is active.
        { "partial: one click deactivates every watched file", { regular, italic }, false,
            LibraryState::ActivationState::partial, "Partielle", "Activée", true, { italic } },
        { "inactive: one click activates every watched file", {}, false, LibraryState::ActivationState::inactive,
            "Inactive", "Désactivée", false, { regular, bold } },
        { "active", { regular, bold }, false, LibraryState::ActivationState::active, "Active", "Activée", true, {} },
        { "compact: dot only, same help and click", {}, true, LibraryState::ActivationState::inactive, "", "Désactivée",
            false, { regular, bold } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears every active path first, so each case starts from exactly its own activeBefore
        // and not from the previous case's click.
        QCoro::waitFor(world.state->activation().deactivate(world.state->activation().activePaths().values()));
        QCoro::waitFor(world.state->activation().activate(c.activeBefore));
        // The pill is built after activation, so its first drawn state already reflects
        // activeBefore.
        ShownPill shown(*world.state, fixture, c.compact);
        ActivationToggle& pill = *shown.pill;
        EXPECT_TRUE(pill.isVisible());
        EXPECT_EQ(pill.drawnState(), c.drawn);
        EXPECT_EQ(pill.label(), QString::fromUtf8(c.label));
        const HoverAnchor* help = HoverHelp::anchorOf(&pill);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->title(), QString::fromUtf8(c.helpTitle));
        EXPECT_EQ(help->detail(),
            c.green
                ? QStringLiteral("Active pour toutes les apps. Cliquez pour la désactiver (le fichier reste en place).")
                : QStringLiteral("Visible dans Glyphora seulement. Cliquez pour l'activer dans toutes les apps."));
        EXPECT_EQ(looksGreen(dotColour(pill)), c.green);

        // Drops the calls recorded by the fake registry, so the checks below see only this click's
        // calls.
        world.registry.registerCalls.clear();
        world.registry.unregisterCalls.clear();
        click(&pill);
        // The click's effect is asynchronous, so the test waits up to kEventuallyMs for the active
        // set to match.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return world.state->activation().activePaths() == c.activeAfter; }, kEventuallyMs));
        // A green click sends one unregister call with the watched files that were active. In the
        // partial case activeBefore is {regular, italic}; italic is removed from the expected
        // list, leaving {regular}.
        if (c.green) {
            EXPECT_TRUE(world.registry.registerCalls.isEmpty());
            ASSERT_EQ(world.registry.unregisterCalls.size(), 1);
            QStringList unregistered = world.registry.unregisterCalls.first();
            unregistered.sort();
            QStringList expected = QStringList(c.activeBefore);
            expected.removeAll(italic);
            expected.sort();
            EXPECT_EQ(unregistered, expected);
        } else {
            EXPECT_TRUE(world.registry.unregisterCalls.isEmpty());
            // Otherwise there is one register call for both watched files. It is compared as a set
            // because the order of the list is not fixed.
            ASSERT_EQ(world.registry.registerCalls.size(), 1);
            const QStringList registered = world.registry.registerCalls.first();
            EXPECT_EQ(QSet<QString>(registered.cbegin(), registered.cend()), (QSet<QString> { regular, bold }));
        }
        // The pill follows the active set.
        EXPECT_EQ(pill.drawnState(),
            c.green ? LibraryState::ActivationState::inactive : LibraryState::ActivationState::active);
    }
}

TEST(ActivationToggle, compactPillIsNarrowerThanTheFullOne)
{
    SplitFamilyWorld world;
    const FontFamily fixture = world.family(QStringLiteral("Glyphora Fixture"));
    ActivationToggle full(
        world.state->library(), world.state->activation(), world.state->folderLibrary(), fixture, false);
    ActivationToggle compact(
        world.state->library(), world.state->activation(), world.state->folderLibrary(), fixture, true);
    // The compact width is exactly the dot plus the compact padding on each side.
    EXPECT_EQ(compact.sizeHint().width(), ActivationToggle::kDotSize + 2 * ActivationToggle::kCompactPaddingH);
    // The full pill carries a text label, so it must be more than 20 px wider than the compact
    // one.
    EXPECT_GT(full.sizeHint().width(), compact.sizeHint().width() + 20);
}
