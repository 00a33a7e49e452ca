/*
 * Tests GlyphoraApp built from Settings in a sandbox. The checks cover the menu-bar choice read
 * from its stored key, an updater that cannot check, no library load before the window shows, and
 * the renderer's face lookup by PostScript name. They also cover the library-manager sheet, opened
 * from the View menu and closed by its button.
 */
#include "ui/shell/GlyphoraApp.h"

#include "app/AppState.h"
#include "app/LibraryState.h"
#include "app/Updater.h"
#include "core/FontIndexer.h"
#include "platform/Settings.h"
#include "render/FaceRenderer.h"
#include "ui/maintenance/LibraryManagerView.h"
#include "ui/shell/MainWindow.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

TEST(GlyphoraApp, createsOneStateAndAnUpdaterWithoutFeedAndLoadsNothingBeforeTheWindowShows)
{
    struct Case {
        std::optional<bool> stored;
        bool showMenuBar;
    };
    // With no stored value the menu bar defaults to shown; a stored true or false is used as is.
    const Case cases[] = { { std::nullopt, true }, { false, false }, { true, true } };
    for (const Case& c : cases) {
        // Each case gets its own sandbox, so a value stored by one case does not carry into the
        // next.
        Sandbox sandbox;
        Settings settings(sandbox.path(QStringLiteral("defaults.json")));
        if (c.stored)
            settings.setValue(QLatin1String(GlyphoraApp::kShowMenuBarKey), *c.stored);
        GlyphoraApp app(settings);
        EXPECT_EQ(app.showMenuBar(), c.showMenuBar);
        EXPECT_FALSE(app.updater().canCheckForUpdates());
        EXPECT_FALSE(app.state().library().isIndexing());
        EXPECT_FALSE(app.mainWindow().isVisible());
    }
}

TEST(GlyphoraApp, rendererFindsFacesByPostScriptNameThroughTheProcessResolver)
{
    Sandbox sandbox({ Sandbox::fixturesFolder() });
    Settings settings(sandbox.path(QStringLiteral("defaults.json")));
    GlyphoraApp app(settings);
    // The font enumeration fills the resolver, as the library's load does.
    FontIndexer::availableDescriptors(true);
    FaceRenderer::Request request;
    request.postScriptName = QStringLiteral("GlyphoraFixture-Italic");
    request.text = QStringLiteral("Abc");
    // A known fixture face renders without fallback, while an unknown name falls back.
    EXPECT_FALSE(app.renderer().render(request).metrics.usedFallback);
    request.postScriptName = QStringLiteral("NoSuchFace-Regular");
    EXPECT_TRUE(app.renderer().render(request).metrics.usedFallback);
}

} // namespace

TEST(GlyphoraApp, manageLibraryCommandPresentsTheSheetUntilItCloses)
{
    Sandbox sandbox;
    Settings settings(sandbox.path(QStringLiteral("defaults.json")));
    GlyphoraApp app(settings);
    QAction* manage = nullptr;
    // The action is found by its visible label, so renaming the menu item breaks this lookup.
    for (QAction* action : app.mainWindow().viewMenu()->actions()) {
        if (action->text() == QStringLiteral("Gérer la bibliothèque…"))
            manage = action;
    }
    ASSERT_TRUE(manage);
    EXPECT_FALSE(app.showLibraryManager());
    manage->trigger();
    ASSERT_TRUE(app.showLibraryManager());
    LibraryManagerView* sheet = app.libraryManagerView();
    EXPECT_EQ(sheet->parentWidget(), &app.mainWindow());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(sheet->isVisible());
    // A second request keeps the one sheet.
    manage->trigger();
    EXPECT_EQ(app.libraryManagerView(), sheet);

    // Closing through the sheet's own button clears showLibraryManager; the next trigger opens it
    // again.
    sheet->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    EXPECT_FALSE(app.showLibraryManager());
    manage->trigger();
    EXPECT_TRUE(app.showLibraryManager());
}
