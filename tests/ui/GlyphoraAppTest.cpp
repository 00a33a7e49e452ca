/*
 * Builds the app from a settings file in a fresh sandbox for each case. It checks that the stored
 * menu-bar value is read, with no stored value meaning shown. It also checks that nothing has
 * started yet: the updater cannot check, no indexing runs and the main window stays hidden.
 */
#include "ui/GlyphoraApp.h"

#include "app/AppState.h"
#include "app/Updater.h"
#include "platform/Settings.h"
#include "ui/MainWindow.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(GlyphoraApp, createsOneStateAndAnUpdaterWithoutFeedAndLoadsNothingBeforeTheWindowShows)
{
    struct Case {
        std::optional<bool> stored;
        bool showMenuBar;
    };
    const Case cases[] = { { std::nullopt, true }, { false, false }, { true, true } };
    for (const Case& c : cases) {
        Sandbox sandbox;
        Settings settings(sandbox.path(QStringLiteral("defaults.json")));
        if (c.stored)
            settings.setValue(QLatin1String(GlyphoraApp::kShowMenuBarKey), *c.stored);
        GlyphoraApp app(settings);
        EXPECT_EQ(app.showMenuBar(), c.showMenuBar);
        EXPECT_FALSE(app.updater().canCheckForUpdates());
        EXPECT_FALSE(app.state().isIndexing());
        EXPECT_FALSE(app.mainWindow().isVisible());
    }
}

} // namespace
