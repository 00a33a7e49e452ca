/*
 * Builds, on request, one application state from the shared state fixture and fills it only
 * through the state's own user-list, browsing and folder-library calls. It then offers lookups
 * from names and paths to the ids the state assigned. populate() runs in a fixed order: it
 * installs records, writes the lists, saves a smart collection from filters and resets the
 * selection. Last, it adds both folders and only then removes one from disk, so that folder is
 * listed yet absent.
 */
#pragma once

// A small library for the sidebar's tests: five families over installed records, a favourite, a recent
// family, two collections (one empty), two tags, a smart collection and two watched folders, one of which
// has been deleted from the disk. Nothing is indexed from real fonts; the registries are fakes.
#include "../../app/LibraryTestSupport.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/UserLists.h"
#include "library/FolderLibrary.h"

#include <QCoro/QCoroTask>

#include <QDir>

namespace sidebar_test {

// Family names shared by the fixture's records, lists and tags and by the tests' expected rows.
inline const QString kAlpha = QStringLiteral("Alpha Sans");
inline const QString kBeta = QStringLiteral("Beta Serif");
inline const QString kGamma = QStringLiteral("Gamma Mono");
inline const QString kDelta = QStringLiteral("Delta Color");
inline const QString kEpsilon = QStringLiteral("Epsilon Script");

// fixture is declared before state, so the state is made from it during construction and destroyed
// before it.
struct SidebarLibrary {
    library_test::StateFixture fixture;
    std::unique_ptr<AppState> state = fixture.make();
    // Normalized folder paths, empty until populate() runs. folderId compares them to
    // WatchedFolder::path by plain equality.
    QString fontsFolder;
    QString missingFolder;

    // An empty library: no record, no list, no folder.
    static std::unique_ptr<SidebarLibrary> empty() { return std::make_unique<SidebarLibrary>(); }

    // Returned on the heap so tests hold it through a unique_ptr, as empty() does.
    static std::unique_ptr<SidebarLibrary> populated()
    {
        auto library = std::make_unique<SidebarLibrary>();
        library->populate();
        return library;
    }

    void populate()
    {
        using library_test::Face;
        // Each folder gets one fixture font file copied into its own sandbox subfolder, so both
        // exist on disk when they are added.
        fontsFolder = FolderLibrary::normalizedPath(
            fixture.sandbox.copyFixtures(QStringLiteral("Polices"), { QStringLiteral("plain-regular.ttf") }));
        missingFolder = FolderLibrary::normalizedPath(
            fixture.sandbox.copyFixtures(QStringLiteral("Disparu"), { QStringLiteral("plain-bold.ttf") }));
        // Only Alpha's two faces have file paths set here, and both lie inside the fonts folder.
        const QString inFolder = fontsFolder + QLatin1Char('/');
        AppStateLibraryTestAccess::install(*state,
            library_test::records({
                Face { .family = kAlpha, .filePath = inFolder + QStringLiteral("AlphaSans-Regular.otf") },
                Face { .family = kAlpha,
                    .style = QStringLiteral("Bold"),
                    .cssWeight = 700,
                    .filePath = inFolder + QStringLiteral("AlphaSans-Bold.otf") },
                Face { .family = kBeta, .classification = FontClass::serif },
                Face { .family = kGamma, .classification = FontClass::mono, .variable = true },
                Face { .family = kDelta, .classification = FontClass::decorative, .color = true },
                Face { .family = kEpsilon, .classification = FontClass::script },
            }));
        // These calls give the counts the tests expect: 1 favourite (Alpha), 1 recent (Beta), 2
        // members in "Projets", 0 in "Vide", 2 families tagged "client" and 1 tagged "web".
        state->userLists().toggleFavorite(kAlpha);
        state->userLists().noteUsed(kBeta);
        state->userLists().createCollection(QStringLiteral("Projets"));
        state->userLists().addToCollection(collectionId(QStringLiteral("Projets")), { kAlpha, kBeta });
        state->userLists().createCollection(QStringLiteral("Vide"));
        state->userLists().setTag(QStringLiteral("client"), { kAlpha, kBeta }, true);
        state->userLists().setTag(QStringLiteral("web"), { kGamma }, true);
        // The smart collection is saved from a variable-only filter. Its row's detail then
        // summarises that filter.
        Filters variable;
        variable.onlyVariable = true;
        state->browsing().setFilters(variable);
        state->browsing().saveFiltersAsSmartCollection(QStringLiteral("Variables seules"));
        // Leaves the "all" selection as each test's starting point.
        state->browsing().setSidebarSelection(SidebarSelection::all());

        // waitFor runs each add to its end. The second folder is removed from disk only after the
        // folder library has taken it.
        QCoro::waitFor(state->folderLibrary().add(fontsFolder));
        QCoro::waitFor(state->folderLibrary().add(missingFolder));
        QDir(missingFolder).removeRecursively();
    }

    // Linear search by name. It returns the first match, or an empty string when no collection has
    // that name.
    QString collectionId(const QString& name) const
    {
        for (const UserLists::Collection& collection : state->userLists().collections()) {
            if (collection.name == name)
                return collection.id;
        }
        return {};
    }

    // Same search over the smart collections, with an empty string when none matches.
    QString smartId(const QString& name) const
    {
        for (const SmartCollection& collection : state->userLists().smartCollections()) {
            if (collection.name == name)
                return collection.id;
        }
        return {};
    }

    // Matches the stored path exactly, so a caller must pass the normalized form kept in
    // fontsFolder or missingFolder.
    QString folderId(const QString& path) const
    {
        for (const WatchedFolder& folder : state->folderLibrary().folders()) {
            if (folder.path == path)
                return folder.id;
        }
        return {};
    }
};

} // namespace sidebar_test
