// Files shown in the file manager and pages opened in the browser: when no program takes them, an error
// notice says what could not be shown, instead of a click that does nothing.
#include "app/AppState.h"
#include "app/Notices.h"
#include "platform/Settings.h"

#include "FakeDesktopOpener.h"
#include "FakeScheduler.h"
#include "FakeWorkspace.h"
#include "Sandbox.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

TEST(AppStateDesktop, itemsNoProgramTakesAreToldInAnErrorNotice)
{
    Sandbox sandbox;
    FakeScheduler scheduler;
    FakeWorkspace workspace;
    FakeDesktopOpener desktop;
    Settings settings(sandbox.path(QStringLiteral("defaults.json")));
    StateBuilder builder;
    const std::unique_ptr<AppState> built = builder.withScheduler(&scheduler)
                                                .withSettings(&settings)
                                                .withStorePath(sandbox.path(QStringLiteral("index.sqlite")))
                                                .withWorkspace(&workspace)
                                                .withDesktop(&desktop)
                                                .build();
    AppState& state = *built;
    const QString file = QStringLiteral("/fonts/Glyphora Plain-Bold.ttf");
    const QUrl page(QStringLiteral("https://fonts.google.com/specimen/Inter"));

    // Taken: nothing to say.
    state.revealInFileManager(file);
    state.openWebPage(page);
    EXPECT_EQ(desktop.revealed, QStringList { file });
    EXPECT_EQ(desktop.opened, QList<QUrl> { page });
    EXPECT_FALSE(state.notices().notice());

    desktop.takes = false;
    struct Case {
        const char* what;
        std::function<void()> ask;
        const char* notice;
    };
    const Case cases[] = {
        { "a file", [&] { state.revealInFileManager(file); },
            "Aucun gestionnaire de fichiers n'a pu afficher « Glyphora Plain-Bold.ttf »." },
        { "a folder", [&] { state.revealInFileManager(QStringLiteral("/home/moi/Polices")); },
            "Aucun gestionnaire de fichiers n'a pu afficher « Polices »." },
        { "a web page", [&] { state.openWebPage(page); },
            "Aucun navigateur n'a pu ouvrir https://fonts.google.com/specimen/Inter." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.notices().setNotice(std::nullopt);
        c.ask();
        ASSERT_TRUE(state.notices().notice());
        EXPECT_TRUE(state.notices().notice()->isError);
        EXPECT_EQ(state.notices().notice()->text, QString::fromUtf8(c.notice));
    }

    // An address that is not a web page is never handed on, and nothing claims it was.
    state.notices().setNotice(std::nullopt);
    desktop.opened.clear();
    state.openWebPage(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_FALSE(state.notices().notice());
}
