// The side panes' slots: when a pane is built, shown and dropped as the sidebar selection moves, for a pane
// built at each visit and for one kept.
#include "ui/panes/PaneSlot.h"
#include "app/Browsing.h"
#include "ui/panes/Panes.h"

#include "../browser/RowsFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QStackedLayout>

using namespace rows_test;

namespace {

class PaneSlotTest : public RowsFixture {
protected:
    // Describes a test pane of the given kind and lifetime whose factory counts each build, so a
    // test can tell a fresh build from a widget it already has.
    PaneSlot::Pane pane(SidebarSelection::Kind kind, PaneSlot::Lifetime lifetime)
    {
        return { kind, QStringLiteral("TestSlot"), lifetime, [this](QWidget* parent) {
                    ++builds;
                    return new QWidget(parent);
                } };
    }

    void select(const SidebarSelection& selection) { state->browsing().setSidebarSelection(selection); }

    QWidget browser;
    QStackedLayout* stack = new QStackedLayout(&browser);
    // Panes registers slots in the stacked layout and follows the browsing state's sidebar
    // selection.
    Panes panes { state->browsing(), *stack };
    int builds = 0;
};

TEST_F(PaneSlotTest, aPaneOfEachVisitIsBuiltOnArrivalAndDroppedOnLeaving)
{
    PaneSlot* slot = panes.add(pane(SidebarSelection::Kind::googleFonts, PaneSlot::Lifetime::perVisit));
    EXPECT_EQ(slot->objectName(), QStringLiteral("TestSlot"));
    EXPECT_EQ(panes.slotFor(SidebarSelection::googleFonts()), slot);
    EXPECT_EQ(panes.slotFor(SidebarSelection::all()), nullptr);
    EXPECT_EQ(slot->paneWidget(), nullptr);
    EXPECT_EQ(builds, 0);

    select(SidebarSelection::googleFonts());
    // A QPointer turns null once its widget is deleted, which lets the test see the deferred
    // deletion.
    QPointer<QWidget> first = slot->paneWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(first->parentWidget(), slot);
    EXPECT_FALSE(first->isHidden());

    // The change of selection may come from the pane's own control: it goes on the next turn.
    select(SidebarSelection::all());
    // The slot lets go of the widget at once but only hides it; deletion waits for the event loop.
    EXPECT_EQ(slot->paneWidget(), nullptr);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isHidden());
    // Delivering the posted DeferredDelete events is what finally deletes the hidden widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);

    select(SidebarSelection::googleFonts());
    EXPECT_NE(slot->paneWidget(), nullptr);
    // A perVisit pane is not reused: coming back builds a second one.
    EXPECT_EQ(builds, 2);
}

TEST_F(PaneSlotTest, aKeptPaneIsBuiltWithItsSlotAndStays)
{
    // A kept pane is built as soon as it is added, before any selection.
    PaneSlot* slot = panes.add(pane(SidebarSelection::Kind::duplicates, PaneSlot::Lifetime::kept));
    QPointer<QWidget> kept = slot->paneWidget();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(builds, 1);
    for (const SidebarSelection& selection :
        { SidebarSelection::duplicates(), SidebarSelection::all(), SidebarSelection::duplicates() }) {
        select(selection);
        // Flushes deferred deletions each time, so a kept widget deleted by mistake would show as
        // a changed or null pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(slot->paneWidget(), kept);
        EXPECT_FALSE(kept->isHidden());
    }
    EXPECT_EQ(builds, 1);
}

} // namespace
