#include "ui/panes/ItemClick.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

namespace {

QMouseEvent mouse(QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    return QMouseEvent(type, QPointF(at), QPointF(at), button, held, Qt::NoModifier);
}

} // namespace

// A click is the left button pressed and released inside the same area (a card's sample, or the whole
// item); both events are taken, so the list behind the item never sees them.
TEST(ItemClick, onlyALeftPressAndReleaseInsideTheAreaClicks)
{
    const QRect area(0, 0, 100, 40);
    struct Case {
        const char* name;
        Qt::MouseButton pressButton;
        QPoint pressAt;
        Qt::MouseButton releaseButton;
        QPoint releaseAt;
        bool click;
    };
    const Case cases[] = {
        { "inside", Qt::LeftButton, { 10, 10 }, Qt::LeftButton, { 90, 30 }, true },
        { "pressed outside", Qt::LeftButton, { 10, 60 }, Qt::LeftButton, { 10, 10 }, false },
        { "released outside", Qt::LeftButton, { 10, 10 }, Qt::LeftButton, { 10, 60 }, false },
        { "right button", Qt::RightButton, { 10, 10 }, Qt::RightButton, { 10, 10 }, false },
        { "right press, left release", Qt::RightButton, { 10, 10 }, Qt::LeftButton, { 10, 10 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemClick click;
        QMouseEvent press = mouse(QEvent::MouseButtonPress, c.pressButton, c.pressAt);
        press.ignore();
        click.press(&press, area);
        EXPECT_TRUE(press.isAccepted());
        QMouseEvent release = mouse(QEvent::MouseButtonRelease, c.releaseButton, c.releaseAt);
        release.ignore();
        EXPECT_EQ(click.release(&release, area), c.click);
        EXPECT_TRUE(release.isAccepted());
    }
}

TEST(ItemClick, aReleaseCountsOnceAndAResetForgetsThePress)
{
    const QRect area(0, 0, 100, 40);
    ItemClick click;
    QMouseEvent press = mouse(QEvent::MouseButtonPress, Qt::LeftButton, { 5, 5 });
    QMouseEvent release = mouse(QEvent::MouseButtonRelease, Qt::LeftButton, { 5, 5 });
    click.press(&press, area);
    EXPECT_TRUE(click.release(&release, area));
    EXPECT_FALSE(click.release(&release, area));

    // A card rebound to another family while the button is down does not click on release.
    click.press(&press, area);
    click.reset();
    EXPECT_FALSE(click.release(&release, area));
}
