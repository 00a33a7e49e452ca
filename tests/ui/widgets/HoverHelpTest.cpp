/*
 * Exercises hover help. HoverHelp attaches a HoverAnchor child to a control, and a shared
 * HoverHelpPanel decides when a bubble shows, where, and for which control. The panel runs on a
 * FakeScheduler's virtual clock, so the tests advance time instead of sleeping. The fixture's
 * window holds buttons A (title and detail) and B (title only), both tied to one panel, and the
 * tests drive them with enter, leave, hover, click, key and wheel events. The panel's static
 * helpers for segments and bubble placement, and the bubble's own sizing, are checked as pure
 * functions at the end.
 */
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/HelpBubble.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelpPanel.h"

#include "FakeScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTranslator>
#include <QWheelEvent>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

class HoverHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel takes the fake scheduler, so every delay below is measured in virtual time set
        // by advance().
        panel = std::make_unique<HoverHelpPanel>(scheduler);
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 400, 300);
        a = new QPushButton(QStringLiteral("A"), window.get());
        a->setGeometry(20, 20, 80, 24);
        b = new QPushButton(QStringLiteral("B"), window.get());
        b->setGeometry(200, 20, 80, 24);
        // Verbatim texts are shown as given, without a translation lookup. B's empty detail later
        // makes its accessibility hint fall back to the title.
        HoverHelp::attachVerbatim(a, QStringLiteral("Titre A"), QStringLiteral("Détail A"), panel.get());
        HoverHelp::attachVerbatim(b, QStringLiteral("Titre B"), QString(), panel.get());
        window->show();
    }

    void TearDown() override
    {
        // The window, holding the anchors attached with panel.get(), is destroyed while the panel
        // still exists.
        window.reset();
        panel.reset();
    }

    static void enter(QWidget* control)
    {
        // Sends the enter event straight to the control at local point (2, 2), with the matching
        // global point, so no real pointer is needed.
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(control->mapToGlobal(QPoint(2, 2))));
        QApplication::sendEvent(control, &event);
    }
    static void leave(QWidget* control)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(control, &event);
    }
    static void hoverMove(QWidget* control, qreal x)
    {
        // The event reports position x at y 5, with the old position one pixel to the left. The
        // segment tests use x to choose a slice.
        QHoverEvent event(
            QEvent::HoverMove, QPointF(x, 5), QPointF(control->mapToGlobal(QPointF(x, 5))), QPointF(x - 1, 5));
        QApplication::sendEvent(control, &event);
    }

    // Gives an empty string when no bubble is visible, so one comparison checks both "hidden" and
    // "wrong title".
    QString shownTitle() const { return panel->isBubbleVisible() ? panel->bubble()->title() : QString(); }
    // Advances virtual time to just before the delay, then to it, and checks the bubble appears exactly then.
    void expectShownAfter(std::chrono::milliseconds delay, const QString& title)
    {
        scheduler.advance(delay - 1ms);
        EXPECT_EQ(shownTitle(), QString()) << "already shown before " << delay.count() << " ms";
        scheduler.advance(1ms);
        EXPECT_EQ(shownTitle(), title) << "not shown after " << delay.count() << " ms";
    }

    FakeScheduler scheduler;
    std::unique_ptr<HoverHelpPanel> panel;
    std::unique_ptr<QWidget> window;
    QPushButton* a = nullptr;
    QPushButton* b = nullptr;
};

TEST_F(HoverHelpTest, restingOneSecondShowsTheBubbleBelowTheControl)
{
    enter(a);
    expectShownAfter(1000ms, QStringLiteral("Titre A"));
    EXPECT_EQ(panel->bubble()->detail(), QStringLiteral("Détail A"));
    const QRect control(a->mapToGlobal(QPoint(0, 0)), a->size());
    const QRect bubble = panel->bubble()->geometry();
    // The bubble sits 6 px below the control's bottom edge, with its centre within 1 px of the
    // control's centre.
    EXPECT_EQ(bubble.top(), control.top() + control.height() + 6);
    EXPECT_NEAR(bubble.center().x(), control.center().x(), 1);
}

TEST_F(HoverHelpTest, leavingBeforeTheDelayShowsNothing)
{
    enter(a);
    scheduler.advance(500ms);
    // Leaving at 500 ms, before the 1000 ms delay, cancels the pending bubble. Even 5000 ms later
    // nothing shows and the panel has no owner.
    leave(a);
    scheduler.advance(5000ms);
    EXPECT_FALSE(panel->isBubbleVisible());
    EXPECT_EQ(panel->owner(), nullptr);
}

TEST_F(HoverHelpTest, movingToAnotherControlWhileShownIsWarm)
{
    enter(a);
    scheduler.advance(1000ms);
    ASSERT_EQ(shownTitle(), QStringLiteral("Titre A"));
    leave(a);
    // Leaving hides a shown bubble at once. The next control then appears after the warm 150 ms
    // instead of the cold 1000 ms.
    EXPECT_FALSE(panel->isBubbleVisible());
    enter(b);
    expectShownAfter(150ms, QStringLiteral("Titre B"));
}

TEST_F(HoverHelpTest, enteringWhileABubbleIsShownReplacesItWarm)
{
    enter(a);
    scheduler.advance(1000ms);
    enter(b);
    // Entering another control while a bubble is shown hides it immediately, before B's warm delay
    // has run.
    EXPECT_FALSE(panel->isBubbleVisible());
    expectShownAfter(150ms, QStringLiteral("Titre B"));
}

TEST_F(HoverHelpTest, delayAfterAHiddenBubbleDependsOnTheGap)
{
    const struct {
        std::chrono::milliseconds gap;
        std::chrono::milliseconds delay;
    } cases[] = { { 0ms, 150ms }, { 400ms, 150ms }, { 599ms, 150ms }, { 600ms, 1000ms }, { 1000ms, 1000ms } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.gap.count());
        enter(a);
        scheduler.advance(1000ms);
        ASSERT_EQ(shownTitle(), QStringLiteral("Titre A"));
        leave(a);
        scheduler.advance(row.gap);
        enter(b);
        expectShownAfter(row.delay, QStringLiteral("Titre B"));
        leave(b);
        // The long pause lets the warm period lapse, so the next row's A shows after the full 1000
        // ms again.
        scheduler.advance(5000ms);
    }
}

TEST_F(HoverHelpTest, pendingBubbleThatNeverShowedLeavesTheNextOneCold)
{
    enter(a);
    scheduler.advance(500ms);
    leave(a);
    // A pending bubble that never appeared does not warm the panel, so B still waits the cold 1000
    // ms.
    enter(b);
    expectShownAfter(1000ms, QStringLiteral("Titre B"));
}

TEST_F(HoverHelpTest, clickKeyOrScrollHidesPendingAndShownBubbles)
{
    // Four dismissals: a left press, a right press, a key press and a wheel turn.
    const std::function<void(QWidget*)> events[] = {
        [](QWidget* w) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(w->mapToGlobal(QPoint(1, 1))),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w, &press);
        },
        [](QWidget* w) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(w->mapToGlobal(QPoint(1, 1))),
                Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(w, &press);
        },
        [](QWidget* w) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(w, &key);
        },
        [](QWidget* w) {
            QWheelEvent wheel(QPointF(1, 1), QPointF(w->mapToGlobal(QPoint(1, 1))), QPoint(), QPoint(0, 120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &wheel);
        },
    };
    int index = 0;
    for (const auto& dismissal : events) {
        SCOPED_TRACE(index++);
        // While pending.
        enter(a);
        scheduler.advance(500ms);
        // The event goes to the window, not to A, and still cancels the pending bubble. A
        // dismissal need not target the hovered control.
        dismissal(window.get());
        scheduler.advance(5000ms);
        EXPECT_FALSE(panel->isBubbleVisible());
        EXPECT_EQ(panel->owner(), nullptr);
        leave(a);
        // While shown.
        enter(a);
        scheduler.advance(1000ms);
        ASSERT_TRUE(panel->isBubbleVisible());
        // Sent to B while A's bubble is shown, the event still hides A's bubble, and the bubble
        // does not come back later.
        dismissal(b);
        EXPECT_FALSE(panel->isBubbleVisible());
        scheduler.advance(5000ms);
        EXPECT_FALSE(panel->isBubbleVisible());
        leave(a);
        // Leaving and pausing resets the warm state, so the next dismissal starts from a cold A.
        scheduler.advance(5000ms);
    }
}

TEST_F(HoverHelpTest, hidingAControlTakesOnlyItsOwnBubble)
{
    enter(a);
    scheduler.advance(1000ms);
    // Hiding B leaves A's bubble in place, while hiding A, its owner, removes it.
    b->hide();
    EXPECT_EQ(shownTitle(), QStringLiteral("Titre A"));
    a->hide();
    EXPECT_FALSE(panel->isBubbleVisible());
}

TEST_F(HoverHelpTest, deletingAControlTakesItsBubble)
{
    enter(a);
    scheduler.advance(1000ms);
    ASSERT_TRUE(panel->isBubbleVisible());
    delete a;
    // Cleared so the fixture holds no pointer to the deleted button.
    a = nullptr;
    EXPECT_FALSE(panel->isBubbleVisible());
    EXPECT_EQ(panel->owner(), nullptr);
}

TEST_F(HoverHelpTest, nothingShowsForAControlInAHiddenWindow)
{
    enter(a);
    // The window is hidden while A is pending, so even 5000 ms later nothing appears.
    window->hide();
    scheduler.advance(5000ms);
    EXPECT_FALSE(panel->isBubbleVisible());
}

TEST_F(HoverHelpTest, anchorsAreDiscoverableChildrenSizedToTheirControl)
{
    const QList<HoverAnchor*> anchors = window->findChildren<HoverAnchor*>();
    // Exactly one anchor for each attached button.
    ASSERT_EQ(anchors.size(), 2);
    HoverAnchor* anchor = HoverHelp::anchorOf(a);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->objectName(), QStringLiteral("HoverAnchor"));
    EXPECT_EQ(anchor->geometry(), a->rect());
    // The anchor ignores the mouse, so clicks and hovers still reach the control beneath it.
    EXPECT_TRUE(anchor->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(anchor->property("title").toString(), QStringLiteral("Titre A"));
    EXPECT_EQ(anchor->property("detail").toString(), QStringLiteral("Détail A"));
    a->resize(120, 30);
    // The anchor follows the control's size after a resize.
    EXPECT_EQ(anchor->geometry(), QRect(0, 0, 120, 30));
    // The accessibility hint is the detail, else the title.
    EXPECT_EQ(a->accessibleDescription(), QStringLiteral("Détail A"));
    // B has no detail, so its accessible description falls back to its title.
    EXPECT_EQ(b->accessibleDescription(), QStringLiteral("Titre B"));
}

TEST_F(HoverHelpTest, reattachingKeepsTheAnchorAndChangesItsTexts)
{
    HoverAnchor* first = HoverHelp::anchorOf(a);
    HoverAnchor* second = HoverHelp::attachVerbatim(a, QStringLiteral("Nouveau"), QString(), panel.get());
    // Attaching again reuses the existing anchor and only replaces its texts, leaving one anchor
    // on the control.
    EXPECT_EQ(first, second);
    EXPECT_EQ(a->findChildren<HoverAnchor*>().size(), 1);
    enter(a);
    expectShownAfter(1000ms, QStringLiteral("Nouveau"));
}

TEST_F(HoverHelpTest, keysAreLookedUpAndVerbatimTextsAreNot)
{
    // A key is a context and source pair, and the title reads the source text "Copier" here. An
    // empty detail key gives an empty detail.
    HoverHelp::attach(a, { "HoverHelpTest", "Copier" }, {}, panel.get());
    EXPECT_EQ(HoverHelp::anchorOf(a)->title(), QStringLiteral("Copier"));
    EXPECT_EQ(HoverHelp::anchorOf(a)->detail(), QString());
    enter(a);
    expectShownAfter(1000ms, QStringLiteral("Copier"));
}

TEST_F(HoverHelpTest, simulatedHoverActsLikeARealOneAndIgnoresItsPoint)
{
    QPushButton late(QStringLiteral("C"));
    HoverAnchor* lateAnchor = HoverHelp::attachVerbatim(&late, QStringLiteral("C"), QString(), panel.get());
    // The late button has no parent window and is never shown, so it cannot simulate a hover, and
    // an attempt leaves nothing pending.
    EXPECT_FALSE(lateAnchor->canSimulateHover());
    EXPECT_FALSE(lateAnchor->simulateHover(QPointF(1, 1)));
    EXPECT_FALSE(panel->isPending());

    HoverAnchor* anchor = HoverHelp::anchorOf(a);
    ASSERT_TRUE(anchor->canSimulateHover());
    // For a control without segments the point is ignored, so a point far outside A still shows
    // A's help.
    EXPECT_TRUE(anchor->simulateHover(QPointF(-500, 9999)));
    expectShownAfter(1000ms, QStringLiteral("Titre A"));
}

TEST_F(HoverHelpTest, segmentsFollowThePointerAcrossEqualSlices)
{
    auto* segmented = new QWidget(window.get());
    segmented->setGeometry(20, 100, 200, 24);
    segmented->show();
    // Four segments over 200 px make 50 px slices. Pointer x 120 falls in slice 2, since 120 / 50
    // is 2.4, whose bubble centres on x 125.
    HoverHelp::attachSegments(segmented,
        { { QStringLiteral("Grille"), QStringLiteral("g") }, { QStringLiteral("Liste"), QStringLiteral("l") },
            { QStringLiteral("Cascade"), QStringLiteral("c") }, { QStringLiteral("Comparer"), QStringLiteral("k") } },
        panel.get());
    HoverAnchor* anchor = HoverHelp::anchorOf(segmented);
    EXPECT_TRUE(segmented->testAttribute(Qt::WA_Hover));

    hoverMove(segmented, 120);
    EXPECT_EQ(anchor->currentSegment(), 2);
    expectShownAfter(1000ms, QStringLiteral("Cascade"));
    const QRect bubble = panel->bubble()->geometry();
    EXPECT_NEAR(bubble.center().x(), segmented->mapToGlobal(QPoint(125, 0)).x(), 1);

    // x 140 is still slice 2, so nothing new is pending and the shown bubble stays.
    hoverMove(segmented, 140);
    EXPECT_FALSE(panel->isPending());
    EXPECT_EQ(shownTitle(), QStringLiteral("Cascade"));

    hoverMove(segmented, 160);
    // x 160 enters slice 3. The old bubble hides, and the new one follows after the warm 150 ms.
    EXPECT_FALSE(panel->isBubbleVisible());
    expectShownAfter(150ms, QStringLiteral("Comparer"));

    // A simulated hover picks the segment under its point without moving the tracked one.
    EXPECT_TRUE(anchor->simulateHover(QPointF(10, 5)));
    expectShownAfter(150ms, QStringLiteral("Grille"));
    // The simulated hover showed slice 0, but the tracked segment is still 3, where the pointer
    // last moved.
    EXPECT_EQ(anchor->currentSegment(), 3);

    QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(), QPointF(10, 5));
    // A hover leave clears the tracked segment and hides the bubble.
    QApplication::sendEvent(segmented, &hoverLeave);
    EXPECT_FALSE(anchor->currentSegment().has_value());
    EXPECT_FALSE(panel->isBubbleVisible());
}

TEST(HoverHelpKeys, keysFollowTheTranslationTableAndVerbatimTextsDoNot)
{
    QTranslator english;
    // Loads the English table from the resource. If it is missing, the test stops here.
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/glyphora_en.qm")));
    QApplication::installTranslator(&english);
    QPushButton keyed;
    QPushButton verbatim;
    HoverAnchor* keyedAnchor
        = HoverHelp::attach(&keyed, { "Field", "Copier" }, { "Field", "Copie cette valeur dans le presse-papiers." });
    HoverAnchor* verbatimAnchor = HoverHelp::attachVerbatim(&verbatim, QStringLiteral("Copier"));
    // With the table installed, keyed texts come back translated, while the verbatim text stays as
    // given.
    EXPECT_EQ(keyedAnchor->title(), QStringLiteral("Copy"));
    EXPECT_EQ(keyedAnchor->detail(), QStringLiteral("Copies this value to the clipboard."));
    EXPECT_EQ(verbatimAnchor->title(), QStringLiteral("Copier"));
    QApplication::removeTranslator(&english);
    // Once the table is removed, title() returns the French source again, so the anchor does not
    // keep the English.
    EXPECT_EQ(keyedAnchor->title(), QStringLiteral("Copier"));
}

TEST(HoverHelpSegments, segmentUnderThePointer)
{
    // segmentAt divides the width into count equal slices. x past the right end maps to the last
    // slice, negative x maps to the first, and a zero count or zero width gives no slice. For
    // example 199.9 gives 3 and 250 is held at 3.
    const struct {
        qreal x;
        qreal width;
        int count;
        std::optional<int> expected;
    } cases[] = {
        { 120, 200, 4, 2 },
        { 140, 200, 4, 2 },
        { 160, 200, 4, 3 },
        { 0, 200, 4, 0 },
        { 199.9, 200, 4, 3 },
        { 250, 200, 4, 3 },
        { -10, 200, 4, 0 },
        { 50, 200, 0, {} },
        { 50, 0, 4, {} },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(HoverHelpPanel::segmentAt(row.x, row.width, row.count), row.expected);
    }
    // Slice 2 of 4 over a 200 px rect starting at x 100 is 50 px wide and begins at 100 + 2 × 50 =
    // 200.
    EXPECT_EQ(HoverHelpPanel::segmentRect(QRectF(100, 10, 200, 24), { 2, 4 }), QRectF(200, 10, 50, 24));
}

TEST(HoverHelpPlacement, bubbleGeometry)
{
    const QRectF screen(0, 0, 1000, 800);
    const QSizeF bubble(120, 40);
    // The bubble goes 6 px below the target, centred, and is kept 4 px from the side edges. Target
    // 400..480 gives x 440 − 60 = 380 and y 124 + 6 = 130. At target top 740 the bubble would end
    // at 810, past 800, so it goes above at 740 − 6 − 40 = 694.
    const struct {
        const char* name;
        QRectF target;
        QPointF expected;
    } cases[] = {
        { "below, centred", QRectF(400, 100, 80, 24), QPointF(380, 130) },
        { "bottom edge exactly fits below", QRectF(400, 730, 80, 24), QPointF(380, 760) },
        { "above near the bottom", QRectF(400, 740, 80, 24), QPointF(380, 694) },
        { "clamped at the left edge", QRectF(0, 100, 40, 24), QPointF(4, 130) },
        { "clamped at the right edge", QRectF(960, 100, 40, 24), QPointF(876, 130) },
        { "above and clamped right", QRectF(980, 780, 20, 20), QPointF(876, 734) },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HoverHelpPanel::bubbleGeometry(row.target, bubble, screen), QRectF(row.expected, bubble));
    }
    // Wider than the area: the right inset wins.
    EXPECT_EQ(HoverHelpPanel::bubbleGeometry(QRectF(50, 100, 20, 20), QSizeF(300, 40), QRectF(0, 0, 200, 800)).x(),
        200 - 300 - 4);
    // The top edge is never clamped.
    EXPECT_EQ(HoverHelpPanel::bubbleGeometry(QRectF(400, 10, 80, 20), QSizeF(120, 900), screen).y(), 10 - 6 - 900);
}

TEST(HelpBubbleLayout, longDetailIsCappedInWidthAndGrowsDownward)
{
    HelpBubble bubble;
    bubble.setContent(QStringLiteral("Titre"), QString());
    // A title alone stays narrower than the width cap.
    const QSize titleOnly = bubble.fittingSize();
    EXPECT_LT(titleOnly.width(), HelpBubble::kMaxTextWidth);

    QString longDetail;
    for (int i = 0; i < 40; ++i)
        longDetail += QStringLiteral("mot ");
    bubble.setContent(QStringLiteral("Titre"), longDetail);
    const QSize grown = bubble.fittingSize();
    // A long detail is capped at the maximum text width plus the padding on both sides, and the
    // bubble grows downward by more than two extra lines.
    EXPECT_LE(grown.width(), HelpBubble::kMaxTextWidth + 2 * HelpBubble::kHorizontalPadding);
    EXPECT_GT(grown.height(), titleOnly.height() + 2 * QFontMetrics(bubble.font()).height());
}

} // namespace
