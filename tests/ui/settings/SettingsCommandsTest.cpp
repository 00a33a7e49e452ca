/*
 * Drives a whole GlyphoraApp built on sandboxed Settings to check the commands that reach settings
 * and updates. The tests look up the File menu's actions by object name, trigger them, and check
 * what the app then holds. With no feed the updater has no controller, so the update check stays
 * disabled and opens no UpdateWindow. The settings action creates one SettingsWindow on first use
 * and shows that same window again later. Placement tests move the main window across the
 * available screen area before each opening. UpdateWindow is checked alone with hand-made outcomes
 * and a lambda that records the page it is asked to open.
 */
#include "app/Updater.h"
#include "platform/Settings.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/UpdateWindow.h"
#include "ui/shell/GlyphoraApp.h"
#include "ui/shell/MainWindow.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

TEST(SettingsCommands, theFileMenuEndsWithTheUpdateCheckAndSettingsAboveQuit)
{
    Sandbox sandbox;
    Settings settings(sandbox.path(QStringLiteral("defaults.json")));
    GlyphoraApp app(settings);
    QStringList titles;
    // Separators become "-" so the end of the menu, separator included, can be compared as one
    // list.
    for (QAction* action : app.mainWindow().fileMenu()->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    // mid keeps only the last four entries, so items added higher in the menu do not change this
    // check.
    EXPECT_EQ(
        titles.mid(titles.size() - 4), (QStringList { "Rechercher les mises à jour…", "Réglages…", "-", "Quitter" }));

    auto* check = app.mainWindow().fileMenu()->findChild<QAction*>(QStringLiteral("checkForUpdatesAction"));
    auto* open = app.mainWindow().fileMenu()->findChild<QAction*>(QStringLiteral("settingsAction"));
    ASSERT_TRUE(check && open);
    // This build names no feed: the check stays disabled, and choosing it anyway does nothing.
    EXPECT_EQ(app.updater().controller(), nullptr);
    // The enabled state is read only after pending events run, so any queued update of the action
    // has already happened.
    QCoreApplication::processEvents();
    EXPECT_FALSE(check->isEnabled());
    // Triggered even though it is disabled; the app must still create no update window.
    check->trigger();
    EXPECT_EQ(app.updateWindow(), nullptr);

    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The settings window is created lazily: none exists before the first opening.
    EXPECT_EQ(app.settingsWindow(), nullptr);
    // Opened from a main window near the screen's bottom-right corner: over it, and whole on the screen.
    app.showMainWindow();
    const QRect available = app.mainWindow().screen()->availableGeometry();
    // Leaves the main window only 200 by 100 pixels before the bottom-right edge of the available
    // area. The settings window must then be kept inside that area yet still overlap the main
    // window.
    app.mainWindow().move(available.bottomRight() - QPoint(200, 100));
    open->trigger();
    SettingsWindow* window = app.settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(available.contains(window->frameGeometry()));
    EXPECT_TRUE(window->frameGeometry().intersects(app.mainWindow().frameGeometry()));
    // The window title follows the selected tab, which is the general one on a fresh settings
    // file.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Général"));
    // Asked for again: the same window, shown again after it was closed.
    window->close();
    open->trigger();
    EXPECT_EQ(app.settingsWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

// The Settings window came back where it first opened once the main window had moved away, and only its title
// bar's button closed it. It opens over the main window at every opening, whole on the screen, and Escape and
// Ctrl+W close it, as the desktop's dialogs do.
TEST(SettingsCommands, mendedTheSettingsWindowOpensOverTheMainWindowEachTimeAndKeysCloseIt_itKeptItsFirstPlace)
{
    Sandbox sandbox;
    Settings settings(sandbox.path(QStringLiteral("defaults.json")));
    GlyphoraApp app(settings);
    app.showMainWindow();
    MainWindow& main = app.mainWindow();
    // A fixed size makes the offsets below meaningful: 1040 by 700 leaves about 40 by 50 pixels
    // past a 1000 by 650 window, and subtracting 500 by 325 from the centre centres it.
    main.resize(1000, 650);
    const QRect available = main.screen()->availableGeometry();
    struct Case {
        const char* name;
        QPoint mainAt;
        QKeySequence close;
    };
    // Three successive placements in one app, so each opening must place the window again instead
    // of reusing an earlier position.
    const Case cases[] = {
        { "near the top-left corner", available.topLeft() + QPoint(40, 40), QKeySequence(Qt::Key_Escape) },
        { "moved to the bottom-right corner", available.bottomRight() - QPoint(1040, 700),
            QKeySequence(Qt::CTRL | Qt::Key_W) },
        { "moved to the middle", available.center() - QPoint(500, 325), QKeySequence(Qt::Key_Escape) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main.move(c.mainAt);
        // Lets the move take effect before showSettings reads the main window's geometry.
        QCoreApplication::processEvents();
        app.showSettings();
        SettingsWindow* window = app.settingsWindow();
        // Key presses go to the active window, so the window must be active before the close keys
        // below are sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_TRUE(available.contains(window->frameGeometry()));
        // The centres must match exactly, so at these positions centring alone keeps the window on
        // the screen and no shift is applied.
        EXPECT_EQ(window->frameGeometry().center(), main.frameGeometry().center());
        // Escape and Ctrl+W alternate across the cases, and either one must hide the window.
        QTest::keySequence(window, c.close);
        EXPECT_FALSE(window->isVisible());
    }
}

TEST(SettingsCommands, theMenuBarIconFollowsTheSettingsSwitchAtOnce)
{
    Sandbox sandbox;
    Settings settings(sandbox.path(QStringLiteral("defaults.json")));
    GlyphoraApp app(settings);
    app.showSettings();
    auto* toggle = app.settingsWindow()->findChild<QCheckBox*>(QStringLiteral("showMenuBarToggle"));
    ASSERT_NE(toggle, nullptr);
    int changes = 0;
    // Counts change notifications; two clicks must give exactly two, one per real change.
    QObject::connect(&app, &GlyphoraApp::showMenuBarChanged, [&] { ++changes; });
    EXPECT_TRUE(app.showMenuBar());
    // The switch takes effect on the app at once, with no apply step in between.
    toggle->click();
    EXPECT_FALSE(app.showMenuBar());
    toggle->click();
    EXPECT_TRUE(app.showMenuBar());
    EXPECT_EQ(changes, 2);
}

TEST(UpdateWindow, saysWhatTheCheckFoundWithNotesAsPlainText)
{
    using Kind = UpdateController::Outcome::Kind;
    struct Case {
        const char* name;
        Kind kind;
        QUrl link;
        QString error;
        QString message;
        bool openPage;
        bool later;
        bool ok;
    };
    // Each case lists the message and which buttons show: an update offers its page only when it
    // has a link, Later appears only for updates, and up to date and failures show only OK.
    const Case cases[] = {
        { "an update with its page", Kind::updateAvailable, QUrl("https://glyphora.example/releases/1.3"), {},
            "Glyphora 1.3 est disponible (vous avez 1.2).", true, true, false },
        { "an update without a page", Kind::updateAvailable, QUrl(), {}, "Glyphora 1.3 est disponible (vous avez 1.2).",
            false, true, false },
        { "up to date", Kind::upToDate, QUrl(), {}, "Glyphora est à jour.", false, false, true },
        { "a failure", Kind::failed, QUrl(), "le serveur des mises à jour a répondu 503.",
            "La recherche de mises à jour a échoué : le serveur des mises à jour a répondu 503.", false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateController::Outcome outcome;
        outcome.kind = c.kind;
        outcome.currentVersion = QStringLiteral("1.2");
        outcome.error = c.error;
        // Only an available update carries a release; the other kinds leave it default-built.
        if (c.kind == Kind::updateAvailable) {
            // The notes contain HTML tags, an ampersand and a link, which the plain text view must
            // show unchanged rather than render.
            outcome.release = { QStringLiteral("1.3"), QStringLiteral("Glyphora 1.3"), c.link,
                QStringLiteral("<b>Nouveau</b> & <a href=\"https://x.example\">lien</a>") };
        }
        QList<QUrl> opened;
        // The opener is injected, so clicking the page button records the URL instead of reaching
        // a browser.
        UpdateWindow window([&opened](const QUrl& page) { opened.append(page); });
        window.setOutcome(outcome);
        window.show();
        // Visibility is read after events run, once the shown window has applied setOutcome's
        // choices.
        QCoreApplication::processEvents();
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("message"))->text(), c.message);
        EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("openPageButton"))->isVisible(), c.openPage);
        EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("laterButton"))->isVisible(), c.later);
        EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("okButton"))->isVisible(), c.ok);
        auto* notes = window.findChild<QPlainTextEdit*>(QStringLiteral("releaseNotes"));
        // Release notes appear only for an available update, and then with exactly the text of the
        // outcome.
        EXPECT_EQ(notes->isVisible(), c.kind == Kind::updateAvailable);
        if (c.kind == Kind::updateAvailable) {
            EXPECT_EQ(notes->toPlainText(), outcome.release.notes);
        }
        // The page goes to the application's opener, which tells when no browser takes it.
        if (c.openPage) {
            window.findChild<QPushButton*>(QStringLiteral("openPageButton"))->click();
            EXPECT_EQ(opened, QList<QUrl> { c.link });
        }
    }
}

} // namespace
