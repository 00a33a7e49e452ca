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

} // namespace
