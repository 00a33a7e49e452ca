// Where the main window and the application reach the host applications: the shuffle button and Escape,
// the inspector's apply panel, and the tray icon that follows its setting.
#include "ui/shell/MainWindow.h"

#include "../host/HostFixture.h"
#include "app/Browsing.h"
#include "app/HostActions.h"
#include "app/Notices.h"

#include "app/LibraryState.h"
#include "bridge/HostBridge.h"
#include "interaction/HotKeyCenter.h"
#include "platform/SystemColorScheme.h"
#include "ui/host/ApplyPanel.h"
#include "ui/host/MenuBarPicker.h"
#include "ui/inspector/InspectorView.h"
#include "ui/shell/GlyphoraApp.h"
#include "ui/shell/MainToolbar.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Symbols.h"

#include <QCoro/QCoroTask>

#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>

using namespace host_test;

namespace {

// Each test gets a shown, active main window on the fixture's state, settings and renderer, with
// its own SystemColorScheme, and the families Alpha and Beta installed.
class ApplyWiringTest : public HostFixture {
protected:
    void SetUp() override
    {
        // window is a unique_ptr so it is built in SetUp, after the fixture's state exists, and
        // destroyed before the fixture's base part.
        window = std::make_unique<MainWindow>(*state, settings, systemScheme, renderer);
        window->show();
        window->activateWindow();
        // The window loads the (empty) library when it comes on screen; the records come after.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state->library().isIndexing(); }, kEventuallyMs));
        install({ { .family = QStringLiteral("Alpha") }, { .family = QStringLiteral("Beta") } });
    }

    SystemColorScheme systemScheme;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(ApplyWiringTest, theShuffleButtonStartsAndStopsShuffleAndEscapeStopsIt)
{
    QToolButton* button = window->toolbar()->shuffleButton();
    button->click();
    // With no host application active, the first click leaves shuffle off and posts feedback
    // asking the user to launch one.
    EXPECT_FALSE(state->hostActions().shuffleActive());
    ASSERT_TRUE(state->notices().applyFeedback());
    EXPECT_TRUE(state->notices().applyFeedback()->message().startsWith(QLatin1String("Lancez ")));

    // Once the fake workspace has an active host, each click toggles shuffle, and the button shows
    // the filled symbol while shuffle runs.
    workspace.activate(FakeWorkspace::app(41, kPhotoshopID));
    button->click();
    EXPECT_TRUE(state->hostActions().shuffleActive());
    EXPECT_EQ(button->property(Symbols::kProperty).toString(), QStringLiteral("shuffle.circle.fill"));
    button->click();
    EXPECT_FALSE(state->hostActions().shuffleActive());

    button->click();
    ASSERT_TRUE(state->hostActions().shuffleActive());
    // Down applies the next family to the host; Escape stops.
    QTest::keyClick(window->windowHandle(), Qt::Key_Down);
    // Down selects Alpha, the first installed family, while shuffle is on.
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Alpha"));
    // Applying to the host finishes later, so the test waits for feedback marked applied before
    // stopping.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state->notices().applyFeedback() && state->notices().applyFeedback()->isApplied(); },
        kEventuallyMs));
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(state->hostActions().shuffleActive());
    // Stopping puts the plain shuffle symbol back.
    EXPECT_EQ(button->property(Symbols::kProperty).toString(), QStringLiteral("shuffle"));
    // Escape with shuffle off changes nothing.
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(state->hostActions().shuffleActive());
}

TEST_F(ApplyWiringTest, theFaceInspectorHoldsTheApplyPanel)
{
    // Selecting a face makes the inspector show an ApplyPanel, which does not appear at once,
    // hence the wait.
    state->browsing().setSelectedFamily(QStringLiteral("Beta"));
    state->browsing().setSelectedFace(QStringLiteral("Beta-Regular"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->inspector()->findChild<ApplyPanel*>() != nullptr; }, kEventuallyMs));
    ApplyPanel* panel = window->inspector()->findChild<ApplyPanel*>();
    EXPECT_EQ(panel->record().postScriptName, QStringLiteral("Beta-Regular"));
    state->browsing().setSelectedFamily(QStringLiteral("Alpha"));
    state->browsing().setSelectedFace(QStringLiteral("Alpha-Regular"));
    // Changing face must update the same panel's record; the count check shows that no second
    // panel was added.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel->record().postScriptName == QStringLiteral("Alpha-Regular"); }, kEventuallyMs));
    EXPECT_EQ(window->inspector()->findChildren<ApplyPanel*>().size(), 1);
}

// Every text that tells the user which application to use named Adobe's four, which do not run on Linux.
TEST_F(ApplyWiringTest, textsThatSendTheUserToAnApplicationNameDaVinciResolveAlone)
{
    // Clicking shuffle with no host running produces the feedback that the second row reads.
    window->toolbar()->shuffleButton()->click();
    ASSERT_TRUE(state->notices().applyFeedback());
    // QCoro::waitFor runs until applyToFrontmost finishes, so the first row holds its final
    // message. Expected texts are UTF-8 and go through fromUtf8, so accents and arrows compare
    // correctly.
    const struct {
        const char* where;
        QString shown;
        const char* expected;
    } cases[] = {
        { "the shortcut with no application running",
            QCoro::waitFor(state->hostBridge().applyToFrontmost(state->library().allRecords().first())).message(),
            "Aucune application compatible n'est lancée (DaVinci Resolve)." },
        { "Font Shuffle with no application running", state->notices().applyFeedback()->message(),
            "Lancez DaVinci Resolve, puis sélectionnez du texte." },
        { "Font Shuffle's hover help", HoverHelp::anchorOf(window->toolbar()->shuffleButton())->detail(),
            "Sélectionnez du texte dans DaVinci Resolve, cliquez ici, puis faites défiler les polices avec ↑ ↓ : "
            "elles s'appliquent en direct." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(c.shown, QString::fromUtf8(c.expected));
    }
}

TEST_F(ApplyWiringTest, theShortcutFollowsItsSwitch)
{
    // Shown, the window registers the shortcut (nothing can be grabbed on the test platform, but the action
    // is kept); the switch turned off releases it, turned on registers it again.
    HotKeyCenter& hotKeys = HotKeyCenter::shared();
    // HotKeyCenter is one shared instance, so this state is what the window set when SetUp showed
    // it.
    EXPECT_TRUE(hotKeys.hasAction());
    settings.setValue(QLatin1String(MainWindow::kApplyHotKeyKey), false);
    EXPECT_FALSE(hotKeys.hasAction());
    // Hiding and showing again must not register the shortcut while its setting is off.
    window->hide();
    window->show();
    EXPECT_FALSE(hotKeys.hasAction());
    settings.setValue(QLatin1String(MainWindow::kApplyHotKeyKey), true);
    EXPECT_TRUE(hotKeys.hasAction());
}

TEST(ApplyWiring, theTrayIconFollowsItsSetting)
{
    Sandbox sandbox;
    Settings settings(sandbox.path(QStringLiteral("defaults.json")));
    // With nothing stored, the app starts with its tray icon and menu-bar picker, so showing them
    // is the default.
    GlyphoraApp app(settings);
    ASSERT_TRUE(app.trayIcon());
    EXPECT_EQ(app.trayIcon()->toolTip(), QStringLiteral("Glyphora"));
    ASSERT_TRUE(app.menuBarPicker());
    // The picker's window is the app's menu-bar window.
    EXPECT_EQ(app.menuBarPicker()->window(), app.menuBarWindow());

    // Turning the setting off leaves both accessors null and showMenuBar false; turning it on
    // again gives both objects back.
    settings.setValue(QLatin1String(GlyphoraApp::kShowMenuBarKey), false);
    EXPECT_FALSE(app.showMenuBar());
    EXPECT_FALSE(app.trayIcon());
    EXPECT_FALSE(app.menuBarPicker());
    settings.setValue(QLatin1String(GlyphoraApp::kShowMenuBarKey), true);
    ASSERT_TRUE(app.trayIcon());
    ASSERT_TRUE(app.menuBarPicker());

    // "Ouvrir Glyphora" brings the main window back.
    app.mainWindow().hide();
    app.menuBarPicker()->openRequested();
    EXPECT_TRUE(app.mainWindow().isVisible());
}
