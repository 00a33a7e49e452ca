// Where the program puts a window of its own accord: centred over the window it opens from, and whole
// within the screen's available area, title bar included, at any screen size.
#include "ui/shell/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

// Openbox's decorations: a 22-pixel title bar, 1-pixel borders.
const QMargins kDecorations(1, 22, 1, 1);
const QSize kSettings(520, 430);

// The Settings window opened 21 pixels below the bottom edge of a 1600 × 1000 screen; wherever it is
// asked for now, its frame lies inside the area.
TEST(WindowPlacement, aWindowIsCentredOverItsAnchorAndKeptWholeWithinTheScreen_itOpenedBelowTheBottomEdge)
{
    struct Case {
        const char* name;
        QRect anchor;
        QSize size;
        QRect available;
        QRect frame;
    };
    const Case cases[] = {
        { "over the main window, room all round", QRect(120, 78, 1362, 883), kSettings, QRect(0, 0, 1600, 1000),
            QRect(540, 293, 522, 453) },
        { "main window low on the screen", QRect(120, 700, 1362, 883), kSettings, QRect(0, 0, 1600, 1000),
            QRect(540, 547, 522, 453) },
        { "main window off the left and top edges", QRect(-900, -600, 1362, 883), kSettings, QRect(0, 0, 1600, 1000),
            QRect(0, 0, 522, 453) },
        { "main window past the right edge", QRect(1400, 100, 1362, 883), kSettings, QRect(0, 0, 1600, 1000),
            QRect(1078, 315, 522, 453) },
        { "a panel at the top and one at the bottom", QRect(0, 0, 1600, 1000), kSettings, QRect(0, 30, 1600, 940),
            QRect(539, 273, 522, 453) },
        { "the second screen, to the right of the first", QRect(1500, 500, 800, 600), kSettings,
            QRect(1600, 0, 1280, 1024), QRect(1639, 571, 522, 453) },
        { "a screen just the frame's size", QRect(0, 0, 522, 453), kSettings, QRect(0, 0, 522, 453),
            QRect(0, 0, 522, 453) },
        // Too big for the screen: its title bar and left edge stay in view.
        { "a screen smaller than the window", QRect(0, 0, 800, 400), kSettings, QRect(0, 0, 480, 400),
            QRect(0, 0, 522, 453) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect frame = WindowPlacement::centredOver(c.anchor, c.size, kDecorations, c.available);
        EXPECT_EQ(frame, c.frame);
        if (frame.width() <= c.available.width() && frame.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(frame));
        }
    }
}

// A frame larger than the screen is brought down to it, never under the window's smallest size, and moved the
// least that puts it inside.
TEST(WindowPlacement, aFrameIsKeptWholeWithinTheScreenAtItsSizeAsFarAsTheScreenAllows)
{
    const QRect screen(0, 0, 1024, 768);
    const QSize minimum(982, 647);
    struct Case {
        const char* name;
        QRect frame;
        QRect kept;
    };
    const Case cases[] = {
        { "whole already", QRect(10, 20, 1000, 700), QRect(10, 20, 1000, 700) },
        { "past the bottom-right corner", QRect(700, 500, 1000, 700), QRect(24, 68, 1000, 700) },
        { "saved on a larger screen", QRect(300, 100, 1362, 887), QRect(0, 0, 1024, 768) },
        { "narrower than the window's smallest size", QRect(-50, 30, 1000, 700), QRect(0, 30, 1000, 700) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::keptWhole(c.frame, minimum, screen), c.kept);
    }
    // A screen smaller than the smallest window: its title bar and left edge stay in view.
    EXPECT_EQ(WindowPlacement::keptWhole(QRect(300, 300, 1362, 887), minimum, QRect(0, 0, 800, 600)),
        QRect(QPoint(0, 0), minimum));
}

// The main window first opened at its default size, 1360 × 860, taller than a 1024 × 600 screen with its
// title bar: the status bar and the sidebar's bottom were out of reach. It opens no larger than the screen,
// frame included, and unchanged where it fits.
TEST(WindowPlacement, aWindowFirstOpensNoLargerThanItsScreen_itOpenedTallerThanASmallOne)
{
    const QSize wanted(1360, 860);
    const QSize minimum(980, 540);
    struct Case {
        const char* name;
        QRect available;
        QSize content;
    };
    const Case cases[] = {
        { "a desktop's screen", QRect(0, 0, 1920, 1080), wanted },
        { "a netbook's screen", QRect(0, 0, 1024, 600), QSize(1022, 577) },
        { "a panel along the top", QRect(0, 28, 1366, 740), QSize(1360, 717) },
        { "a screen smaller than the smallest window", QRect(0, 0, 800, 480), minimum },
        { "no screen", QRect(), wanted },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize content = WindowPlacement::fittedContentSize(wanted, minimum, kDecorations, c.available);
        EXPECT_EQ(content, c.content);
        if (c.content != minimum && !c.available.isEmpty()) {
            EXPECT_LE(content.grownBy(kDecorations).height(), c.available.height());
        }
    }
}

// The decorations are read back from what Qt saved, since the window has none until it shows; anything else is
// not a saved geometry.
TEST(WindowPlacement, theFrameOfASavedGeometryIsReadBackAndAnythingElseRefused)
{
    struct Case {
        const char* name;
        QByteArray saved;
        std::optional<QMargins> margins;
    };
    // What Qt 6.4 wrote for the main window under Openbox (a 22-pixel title bar, a 5-pixel bottom edge).
    const QByteArray openbox = QByteArray::fromBase64(
        "AdnQywADAAAAAAXbAAAC2AAACywAAAZOAAAF3AAAAu4AAAsrAAAGSQAAAAAAAAAAB4AAAAXcAAAC7gAACysAAAZJ");
    QByteArray otherMagic = openbox;
    otherMagic[0] = 0x02;
    const Case cases[] = {
        { "saved under Openbox", openbox, QMargins(1, 22, 1, 5) },
        { "cut short", openbox.left(20), std::nullopt },
        { "another record", otherMagic, std::nullopt },
        { "nothing", QByteArray(), std::nullopt },
        { "not a geometry", QByteArray("not a geometry"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::savedFrameMargins(c.saved), c.margins);
    }
}

} // namespace
