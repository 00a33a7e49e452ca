// The drop-target hit test over a window list, and the owner's identity looked up in the workspace.
#include "bridge/DropTargetResolver.h"

#include "FakeWorkspace.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Window = Workspace::Window;

constexpr qint64 kOwn = FakeWorkspace::kOwnPid;

Window window(qint64 pid, QRect bounds, int layer = Workspace::kNormalLayer, const QString& owner = {})
{
    return Window { layer, pid, bounds, owner };
}

} // namespace

TEST(DropTargetResolver, hitTestTakesTheFrontmostNormalWindowOfAnotherNamedProcess)
{
    const QRect screen(0, 0, 1920, 1080);
    const QRect left(0, 0, 800, 600);
    struct Case {
        const char* name;
        QList<Window> windows;
        QPoint point;
        std::optional<qint64> pid; // the hit window's owner, none for no hit
    };
    const Case cases[] = {
        { "nothing on screen", {}, { 10, 10 }, std::nullopt },
        { "point outside every window", { window(20, left) }, { 900, 10 }, std::nullopt },
        { "the front one of two", { window(20, left), window(21, screen) }, { 10, 10 }, 20 },
        { "own window is transparent", { window(kOwn, screen), window(21, left) }, { 10, 10 }, 21 },
        { "own window over nothing", { window(kOwn, screen) }, { 10, 10 }, std::nullopt },
        { "a panel kept above is skipped", { window(20, screen, Workspace::kAboveLayer), window(21, left) }, { 10, 10 },
            21 },
        { "a dock is skipped", { window(20, screen, Workspace::kDockLayer) }, { 10, 10 }, std::nullopt },
        { "a window kept below is skipped", { window(20, screen, Workspace::kBelowLayer) }, { 10, 10 }, std::nullopt },
        { "a window naming no process is skipped", { window(0, screen), window(21, left) }, { 10, 10 }, 21 },
        { "a pid beyond 32 bits is skipped",
            { window(qint64(std::numeric_limits<qint32>::max()) + 1, screen), window(21, left) }, { 10, 10 }, 21 },
        { "the right edge is outside", { window(20, left) }, { 800, 10 }, std::nullopt },
        { "the last pixel is inside", { window(20, left) }, { 799, 599 }, 20 },
        // Root coordinates start at the top-left of the whole desktop: a screen above the first one has
        // negative y, and nothing is flipped.
        { "a screen above the primary one", { window(20, QRect(0, -1080, 1920, 1080)) }, { 50, -100 }, 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = DropTargetResolver::hitTest(c.windows, c.point, kOwn);
        ASSERT_EQ(hit.has_value(), c.pid.has_value());
        if (hit) {
            EXPECT_EQ(hit->pid, *c.pid);
        }
    }
}

TEST(DropTargetResolver, appNamesTheOwnerAndKeepsAHitWhoseOwnerQuit)
{
    FakeWorkspace workspace;
    workspace.running = { FakeWorkspace::app(20, QStringLiteral("com.blackmagic-design.DaVinciResolve")),
        FakeWorkspace::app(21, std::nullopt) };
    workspace.windowList = { window(kOwn, QRect(0, 0, 400, 400), Workspace::kNormalLayer, QStringLiteral("Glyphora")),
        window(20, QRect(0, 0, 300, 300), Workspace::kNormalLayer, QStringLiteral("resolve")),
        window(21, QRect(300, 0, 300, 300)), window(22, QRect(600, 0, 300, 300), 0, QStringLiteral("Gone")) };

    EXPECT_EQ(DropTargetResolver::app(workspace, { 10, 10 }),
        (DropTargetResolver::Hit {
            QStringLiteral("com.blackmagic-design.DaVinciResolve"), QStringLiteral("resolve"), 20 }));
    // An application the program cannot name, and a window without a class name.
    EXPECT_EQ(DropTargetResolver::app(workspace, { 310, 10 }),
        (DropTargetResolver::Hit { std::nullopt, QStringLiteral("?"), 21 }));
    // The owner is no longer running: the hit stays, without a bundle identifier.
    EXPECT_EQ(DropTargetResolver::app(workspace, { 610, 10 }),
        (DropTargetResolver::Hit { std::nullopt, QStringLiteral("Gone"), 22 }));
    EXPECT_EQ(DropTargetResolver::app(workspace, { 1000, 10 }), std::nullopt);
}
