// The window work of the scripted capture on the real main window (offscreen): its width, the sidebar
// and field focus, the posted arrows as the arrow-key router takes them, and a hover with its bubble.
#include "ui/diagnostics/UiCaptureDriver.h"
#include "app/Browsing.h"

#include "diagnostics/DiagnosticText.h"
#include "diagnostics/SideFiles.h"
#include "platform/SystemColorScheme.h"
#include "render/FaceRenderer.h"
#include "ui/diagnostics/QtWindowCapture.h"
#include "ui/diagnostics/WindowSnapshot.h"
#include "ui/shell/LibrarySearchField.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/RootView.h"
#include "ui/sidebar/SidebarList.h"
#include "ui/widgets/HelpBubble.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/HoverHelpPanel.h"

#include "../../app/LibraryTestSupport.h"
#include "../shell/ShellFixture.h"
#include "FileContents.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {

// Installs two families and shows the real main window at the screen's origin before each test, so
// the driver has a window to find.
class UiCaptureDriverTest : public ShellFixture {
protected:
    void SetUp() override
    {
        library_test::Face alpha { .family = QStringLiteral("Probe Alpha") };
        library_test::Face beta { .family = QStringLiteral("Probe Beta") };
        AppStateLibraryTestAccess::install(*state, library_test::records({ alpha, beta }));
        window = std::make_unique<MainWindow>(*state, settings, systemScheme, renderer);
        window->move(0, 0);
        window->show();
        QApplication::processEvents();
    }

    // The driver posts its arrows, so events are processed afterwards to deliver them before the
    // selection is read.
    void pressDown(int times)
    {
        for (int i = 0; i < times; ++i)
            driver.pressDownArrow();
        QApplication::processEvents();
    }

    SystemColorScheme systemScheme;
    FaceRenderer renderer;
    std::unique_ptr<MainWindow> window;
    // The driver captures through Qt, unlike the refusing capture in the last test.
    UiCaptureDriver driver { std::make_shared<QtWindowCapture>() };
};

TEST_F(UiCaptureDriverTest, findsTheMainWindowItsSidebarListAndSearchField)
{
    EXPECT_EQ(WindowSnapshot::mainWindow(), window.get());
    EXPECT_NE(qobject_cast<SidebarList*>(WindowSnapshot::tableView(window.get())), nullptr);
    EXPECT_EQ(
        WindowSnapshot::textField("Rechercher une police", window.get()), window->toolbar()->searchField()->lineEdit());
}

TEST_F(UiCaptureDriverTest, widthChangesOnTheRightSide)
{
    const QRect before = window->frameGeometry();
    // A width change keeps the frame's top-left corner and height, so the window grows on its
    // right side only.
    driver.setWindowWidth(1200);
    EXPECT_EQ(window->frameGeometry(), QRect(before.topLeft(), QSize(1200, before.height())));
    // Far too wide a window is held to a width whose pixels still fit in memory.
    driver.setWindowWidth(1e300);
    EXPECT_EQ(window->width(), UiCaptureDriver::kMaximumWidth);
}

TEST_F(UiCaptureDriverTest, arrowsInTheSidebarStepTheLibraryAndStayInTheSearchField)
{
    // Two down arrows with the sidebar focused end on Probe Beta, the second installed family.
    EXPECT_TRUE(driver.bringMainWindowForward());
    EXPECT_EQ(driver.focusSidebar(), CaptureDriver::SidebarFocus::taken);
    pressDown(2);
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Probe Beta"));

    ASSERT_TRUE(driver.focusField("Rechercher une police"));
    EXPECT_EQ(window->focusWidget(), window->toolbar()->searchField()->lineEdit());
    // With the search field focused, the arrow leaves the library selection where it was.
    pressDown(1);
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Probe Beta"));
    // A label that is only a prefix of the field's label finds no field.
    EXPECT_FALSE(driver.focusField("Rechercher"));
}

TEST_F(UiCaptureDriverTest, withoutAWindowNothingIsFound)
{
    // Once the window is hidden, each finding call reports nothing. Width changes and arrows then
    // do nothing, so no family gets selected.
    window->hide();
    EXPECT_FALSE(driver.bringMainWindowForward());
    EXPECT_EQ(driver.focusSidebar(), CaptureDriver::SidebarFocus::missing);
    EXPECT_FALSE(driver.focusField("Rechercher une police"));
    EXPECT_EQ(driver.beginHover(QPointF(10, 10), sandbox.path("shot.png")), nullptr);
    driver.setWindowWidth(1200);
    pressDown(1);
    EXPECT_EQ(state->browsing().selectedFamily(), std::nullopt);
}

TEST_F(UiCaptureDriverTest, hoverReportsTheAnchorAsksForItsBubbleAndCapturesIt)
{
    // A control of the window whose help runs on virtual time.
    HoverHelpPanel panel(scheduler);
    // A button in the root view whose help panel runs on the fixture's virtual scheduler, so the
    // bubble's delay is under the test's control.
    auto* button = new QPushButton(QStringLiteral("Aide"), window->rootView());
    button->setGeometry(300, 200, 80, 30);
    HoverHelp::attachVerbatim(button, QStringLiteral("Titre"), QStringLiteral("Détail"), &panel);
    button->show();
    const QPoint inWindow = button->mapTo(window.get(), QPoint(10, 5));
    const QString output = sandbox.path("shot.png");

    // The hover point counts from the frame's corner, outside the window's own (offscreen windows have a
    // frame margin too).
    const QPoint inset = window->geometry().topLeft() - window->frameGeometry().topLeft();
    std::unique_ptr<CaptureDriver::Hover> hover = driver.beginHover(QPointF(inWindow + inset), output);
    ASSERT_NE(hover, nullptr);
    // Eleven moves, from 30 pixels away to the hover point itself in steps of 3.
    for (int offset = -30; offset <= 0; offset += 3)
        hover->movePointer(offset);
    QApplication::processEvents();
    hover->probe();
    const QStringList trace = readText(SideFiles::path(output, "trace.txt")).split('\n');
    // The first trace line, after its first space-separated field, holds the hover point in window
    // coordinates. The last line holds the button's 80 by 30 rectangle.
    EXPECT_EQ(trace.first().section(' ', 1),
        "point=(" + QString::number(inWindow.x()) + ".0, " + QString::number(inWindow.y()) + ".0)");
    const QPoint corner = button->mapTo(window.get(), QPoint(0, 0));
    EXPECT_EQ(trace.last(),
        "retenue=(" + QString::number(corner.x()) + ".0, " + QString::number(corner.y())
            + ".0, 80.0, 30.0) crochet=true");
    EXPECT_EQ(panel.owner(), HoverHelp::anchorOf(button));

    // Advancing virtual time by one second lets the panel show its bubble with no real wait.
    scheduler.advance(1s);
    ASSERT_TRUE(panel.isBubbleVisible());
    hover->captureBubble();
    const QString listing = readText(SideFiles::path(output, "bulle.txt"));
    EXPECT_TRUE(listing.startsWith("HelpBubble (")) << listing.toStdString();
    // The listing must show the main window at layer 0 and the bubble at layer 101, each by its
    // window id.
    EXPECT_TRUE(listing.contains(
        "\n-- ScreenCaptureKit :\n" + QString::number(WindowSnapshot::windowId(window.get())) + " couche=0 "))
        << listing.toStdString();
    EXPECT_TRUE(listing.contains(QString::number(WindowSnapshot::windowId(panel.bubble())) + " couche=101 "))
        << listing.toStdString();

    const qreal ratio = panel.bubble()->devicePixelRatioF();
    // The Qt grab is at the bubble's device pixel ratio, while the second image is expected at
    // exactly twice the bubble's size.
    EXPECT_EQ(QImageReader(SideFiles::path(output, "bulle.png")).size(), panel.bubble()->size() * ratio);
    EXPECT_EQ(QImageReader(SideFiles::path(output, "bulle-sck.png")).size(), panel.bubble()->size() * 2);
    const QRect bubble = panel.bubble()->frameGeometry();
    EXPECT_EQ(readText(SideFiles::path(output, "position.txt")),
        "bulle a " + DiagnosticText::rect(bubble) + ", fenetre a " + DiagnosticText::rect(window->frameGeometry()));
}

TEST_F(UiCaptureDriverTest, bubbleStageWithoutOtherWindowsSaysSo)
{
    // A capture that refuses both listing and grabbing, each with the reason "refus".
    class NoListing final : public WindowCapture {
        Listing windows() override { return { {}, QStringLiteral("refus") }; }
        Image grab(const Window&, qreal) override { return { {}, QStringLiteral("refus") }; }
    };
    UiCaptureDriver refused(std::make_shared<NoListing>());
    const QString output = sandbox.path("shot.png");
    // beginHover still succeeds, because the main window exists; only the bubble stage lacks
    // windows.
    std::unique_ptr<CaptureDriver::Hover> hover = refused.beginHover(QPointF(5, 5), output);
    ASSERT_NE(hover, nullptr);
    hover->captureBubble();
    EXPECT_EQ(readText(SideFiles::path(output, "bulle.txt")), "aucune autre fenetre visible (pas de bulle)");
    // Files the stage cannot produce read back as "<absent>".
    EXPECT_EQ(readText(SideFiles::path(output, "bulle.png")), "<absent>");
    EXPECT_EQ(readText(SideFiles::path(output, "position.txt")), "<absent>");
}

} // namespace
