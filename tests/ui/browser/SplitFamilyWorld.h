#pragma once

// Shared by the tests of the family menu and the activation pill: a loaded state over a sandbox whose
// system fonts hold the italic of "Glyphora Fixture" and "Glyphora Fixed", and whose watched folder holds
// the regular and bold of "Glyphora Fixture", so that one family lies partly in a watched folder.
#include "RowsFixture.h"

#include "app/LibraryState.h"
#include "app/Notices.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QThreadPool>

namespace rows_test {

struct SplitFamilyWorld {
    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    QThreadPool utilityPool;
    FakeFontRegistry registry;
    QString systemFonts = sandbox.copyFixtures(
        QStringLiteral("system"), { QStringLiteral("plain-italic.ttf"), QStringLiteral("mono.ttf") });
    QString watched = FolderLibrary::normalizedPath(sandbox.copyFixtures(
        QStringLiteral("Watched"), { QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf") }));
    StateBuilder builder;
    std::unique_ptr<AppState> state;

    SplitFamilyWorld()
    {
        sandbox.setFontFolders({ systemFonts });
        // The watched folder's files reach the records through the program's own process registry.
        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withUtilityPool(&utilityPool)
                    .withRegistries(&registry, nullptr)
                    .build();
        QCoro::waitFor(state->library().load());
        QCoro::waitFor(state->library().addWatchedFolder({ watched }));
        state->notices().setNotice(std::nullopt);
    }
    ~SplitFamilyWorld()
    {
        utilityPool.waitForDone();
        QCoreApplication::processEvents();
    }

    FontFamily family(const QString& name) const { return state->library().familyNamed(name).value_or(FontFamily {}); }
    // The file of the family's face of that style.
    QString path(const FontFamily& family, const QString& style) const
    {
        for (const FontRecord& face : family.faces) {
            if (face.style == style)
                return face.filePath;
        }
        return {};
    }
    QStringList watchedPaths(const FontFamily& family) const
    {
        QStringList paths;
        for (const FontRecord& face : family.faces) {
            if (face.filePath.startsWith(watched))
                paths.append(face.filePath);
        }
        return paths;
    }
    void setActivePaths(const QStringList& paths)
    {
        QCoro::waitFor(state->activation().deactivate(state->activation().activePaths().values()));
        QCoro::waitFor(state->activation().activate(paths));
    }
};

} // namespace rows_test
