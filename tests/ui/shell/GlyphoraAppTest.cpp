#include "ui/shell/GlyphoraApp.h"

#include "app/AppState.h"
#include "app/Updater.h"
#include "core/FontIndexer.h"
#include "platform/FaceRenderer.h"
#include "platform/Settings.h"
#include "ui/shell/MainWindow.h"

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
    EXPECT_FALSE(app.renderer().render(request).metrics.usedFallback);
    request.postScriptName = QStringLiteral("NoSuchFace-Regular");
    EXPECT_TRUE(app.renderer().render(request).metrics.usedFallback);
}

} // namespace
