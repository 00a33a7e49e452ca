// Family activation, the watched-folder actions, keyboard stepping and the registered-fonts re-sync, over a
// sandbox whose system fonts are a few fixtures and whose watched folders are sandbox folders.
#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/CountTexts.h"
#include "app/FaceCharacterSets.h"
#include "app/LibraryManager.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/Stepping.h"
#include "app/VisibleFamilies.h"
#include "core/FontIndexStore.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "library/LibraryMover.h"
#include "library/MigrationManifest.h"
#include "platform/FontCacheQueue.h"
#include "platform/FontConfig.h"
#include "platform/Paths.h"
#include "platform/RegisteredFontsNotifier.h"
#include "platform/Settings.h"
#include "platform/UserFontRegistry.h"

#include "CacheWriters.h"
#include "Eventually.h"
#include "FakeFontRegistry.h"
#include "FakeScheduler.h"
#include "FileContents.h"
#include "FontFilePatch.h"
#include "FontListing.h"
#include "Sandbox.h"
#include "SmallFileSystem.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString kFixture = QStringLiteral("Glyphora Fixture");
const QString kFixed = QStringLiteral("Glyphora Fixed");
const QString kGamma = QStringLiteral("Probe Gamma");

struct ActionsFixture {
    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    QThreadPool utilityPool;
    // The system's fonts: families that no watched folder holds.
    QString systemFonts = sandbox.copyFixtures(
        QStringLiteral("system"), { QStringLiteral("mono.ttf"), QStringLiteral("measure-sans.ttf") });
    QString watched = FolderLibrary::normalizedPath(sandbox.copyFixtures(
        QStringLiteral("Watched"), { QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf") }));
    StateBuilder builder;

    ActionsFixture() { sandbox.setFontFolders({ systemFonts }); }

    // Without a registry, the state activates through the real one (symbolic links in the sandbox). The
    // watched folders' files reach the re-sync through the program's own process registry.
    std::unique_ptr<AppState> make(FontRegistry* userRegistry = nullptr)
    {
        return builder.withScheduler(&scheduler)
            .withSettings(&settings)
            .withUtilityPool(&utilityPool)
            .withRegistries(userRegistry, nullptr)
            .build();
    }

    std::unique_ptr<AppState> loaded(FontRegistry* userRegistry = nullptr)
    {
        auto state = make(userRegistry);
        QCoro::waitFor(state->library().load());
        return state;
    }

    // Lets every background step that has started finish and hand its result back.
    void settle()
    {
        utilityPool.waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Whether the library sheet's move or restore ended within the tests' bound.
    bool finishes(const LibraryManager& manager)
    {
        return QTest::qWaitFor(
            [&] {
                settle();
                return !manager.working();
            },
            kEventuallyMs);
    }
};

std::optional<FontFamily> family(const AppState& state, const QString& name)
{
    for (const FontFamily& family : state.library().families()) {
        if (family.name == name)
            return family;
    }
    return std::nullopt;
}

QStringList watchedPaths(const AppState& state)
{
    QStringList paths;
    for (const WatchedFolder& folder : state.folderLibrary().folders())
        paths.append(folder.path);
    return paths;
}

QStringList familyNames(const AppState& state)
{
    QStringList names;
    for (const FontFamily& family : state.library().families())
        names.append(family.name);
    return names;
}

QString onlyFolderId(const AppState& state)
{
    const QList<WatchedFolder> folders = state.folderLibrary().folders();
    return folders.size() == 1 ? folders.first().id : QString();
}

QSet<QString> filesOf(const FontFamily& family)
{
    QSet<QString> files;
    for (const FontRecord& face : family.faces)
        files.insert(face.filePath);
    return files;
}

// A watched folder beside the system's fonts: mono.ttf repeats an installed font, so a whole-folder
// activation leaves it out and says so in a notice of its own.
QString folderWithACopy(Sandbox& sandbox)
{
    return FolderLibrary::normalizedPath(sandbox.copyFixtures(
        QStringLiteral("Mixed"), { QStringLiteral("mono.ttf"), QStringLiteral("plain-regular.ttf") }));
}

// The files the activation link folder's links point at, sorted.
QStringList linkedTargets()
{
    QStringList targets;
    QDirIterator links(Paths::activationLinkFolder(), QDir::Files | QDir::System, QDirIterator::Subdirectories);
    while (links.hasNext()) {
        const QFileInfo link(links.next());
        if (link.isSymLink())
            targets.append(link.symLinkTarget());
    }
    targets.sort();
    return targets;
}

} // namespace

TEST(LibraryStateActions, addingAFolderShowsItsFontsAndRemovingItDeactivatesAndDropsThem)
{
    ActionsFixture fixture;
    auto state = fixture.loaded();
    ASSERT_EQ(familyNames(*state), (QStringList { kFixed, kGamma }));

    QSignalSpy notices(&state->notices(), &Notices::noticeChanged);
    QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
    ASSERT_TRUE(state->notices().notice());
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("« Watched » surveillé : 2 fichiers de police, visibles dans Glyphora sans être installés."));
    EXPECT_FALSE(state->notices().notice()->isError);
    // No restart: the awaited re-sync brought the records in step.
    const std::optional<FontFamily> added = family(*state, kFixture);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->faces.size(), 2);
    const QString id = onlyFolderId(*state);
    EXPECT_EQ(state->library().familyCount(id), 1);
    EXPECT_EQ(state->library().familyCount(QStringLiteral("no-such-folder")), 0);
    EXPECT_EQ(state->store()->loadAll(), state->library().allRecords());

    QCoro::waitFor(state->library().setFolderActive(id, true));
    ASSERT_EQ(state->activation().activePaths(), filesOf(*added));

    state->browsing().setSidebarSelection(SidebarSelection::folder(id));
    QCoro::Task<> removal = state->library().removeWatchedFolder(id);
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all()); // before the folder goes
    QCoro::waitFor(std::move(removal));
    EXPECT_TRUE(state->activation().activePaths().isEmpty());
    EXPECT_TRUE(ActivationManager::loadSavedPaths().isEmpty());
    for (const QString& file : filesOf(*added))
        EXPECT_FALSE(QFileInfo(UserFontRegistry::linkPath(file)).isSymLink()) << file.toStdString();
    EXPECT_EQ(familyNames(*state), (QStringList { kFixed, kGamma }));
    EXPECT_EQ(state->store()->loadAll(), state->library().allRecords());
}

// The notice counts the fonts that can be used, and the files that cannot be read apart from them.
TEST(LibraryStateActions, eachFolderGetsItsNoticeAndNamesAreShownAsTheyAre_mendedBrokenFilesCountedAsFonts)
{
    ActionsFixture fixture;
    auto state = fixture.loaded();
    // A folder name holding a placeholder must not take the count's place.
    const QString percent = FolderLibrary::normalizedPath(
        fixture.sandbox.copyFixtures(QStringLiteral("Polices %1"), { QStringLiteral("color.ttf") }));
    const QString empty = fixture.sandbox.path(QStringLiteral("Vide"));
    ASSERT_TRUE(QDir().mkpath(empty));
    const auto withBroken = [&fixture](const QString& name, const QStringList& fixtures, int broken) {
        const QString folder = fixture.sandbox.copyFixtures(name, fixtures);
        for (int i = 0; i < broken; ++i) {
            QFile file(folder + QStringLiteral("/broken-%1.ttf").arg(i));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a font");
        }
        return FolderLibrary::normalizedPath(folder);
    };
    const QString mixed = withBroken(QStringLiteral("Mixte"), { QStringLiteral("fstype-restricted.ttf") }, 4);
    const QString broken = withBroken(QStringLiteral("Cassé"), {}, 1);

    // Outcomes that arrive in one turn of the event loop are shown together, the newest last.
    QList<Notices::Notice> shown;
    QObject::connect(&state->notices(), &Notices::noticeChanged, state.get(), [&] {
        if (state->notices().notice())
            shown.append(
                { state->notices().notice()->text.section(QLatin1Char('\n'), -1), state->notices().notice()->isError });
    });
    QCoro::waitFor(state->library().addWatchedFolder({ percent, percent, empty, mixed, broken }));
    const QList<Notices::Notice> expected {
        { QStringLiteral("« Polices %1 » surveillé : 1 fichier de police, visible dans Glyphora sans être installé."),
            false },
        { QStringLiteral("Ce dossier est déjà surveillé."), true },
        { QStringLiteral("Aucune police (OTF, TTF, TTC, DFONT) dans ce dossier."), true },
        { QStringLiteral("« Mixte » surveillé : 1 fichier de police, visible dans Glyphora sans être installé. "
                         "4 fichiers n'ont pas pu être lus."),
            false },
        { QStringLiteral("« Cassé » surveillé : aucune police utilisable. 1 fichier n'a pas pu être lu."), true },
    };
    ASSERT_EQ(shown.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown[i].text, expected[i].text) << i;
        EXPECT_EQ(shown[i].isError, expected[i].isError) << i;
    }
    EXPECT_TRUE(family(*state, QStringLiteral("Glyphora Colour")));
}

// A folder whose addition the full disk kept out of "watched-folders.json" was announced as watched and
// shown, then gone at the next start. It is now neither shown nor registered, and the notice says so with
// the list's own failure after it; once there is room again the same folder is added as any other.
TEST(LibraryStateActions, addWatchedFolderSaysWhenTheListCannotBeSaved_itWasAnnouncedAsWatchedThenLost)
{
    ActionsFixture fixture;
    SmallFileSystem disk(Paths::dataFolder(), 2 * 1024 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    const QString earlier = FolderLibrary::normalizedPath(
        fixture.sandbox.copyFixtures(QStringLiteral("Avant"), { QStringLiteral("color.ttf") }));
    const auto savedList = [] {
        QFile file(FolderLibrary::stateFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        auto state = fixture.loaded();
        QCoro::waitFor(state->library().addWatchedFolder({ earlier }));
    }
    const QByteArray before = savedList();
    ASSERT_FALSE(before.isEmpty());

    auto state = fixture.loaded();
    ASSERT_TRUE(disk.fill());
    QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
    fixture.settle();
    ASSERT_TRUE(state->notices().notice());
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("« Watched » n'est pas surveillé : il n'a pas pu être ajouté à la liste enregistrée.\n"
                       "La liste des dossiers surveillés n'a pas pu être enregistrée dans « %1 » : plus de place "
                       "sur le disque. Le fichier garde la liste précédente.")
            .arg(Paths::displayPath(FolderLibrary::stateFilePath())));
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_EQ(watchedPaths(*state), QStringList { earlier });
    EXPECT_FALSE(family(*state, kFixture));
    EXPECT_TRUE(state->activation().activePaths().isEmpty());
    EXPECT_EQ(savedList(), before);

    disk.freeSpace();
    QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
    ASSERT_TRUE(state->notices().notice());
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("« Watched » surveillé : 2 fichiers de police, visibles dans Glyphora sans être installés."));
    EXPECT_FALSE(state->notices().notice()->isError);
    EXPECT_TRUE(family(*state, kFixture));
    state.reset();
    EXPECT_EQ(watchedPaths(*fixture.loaded()), (QStringList { earlier, fixture.watched }));
}

// "Ne plus surveiller" on a full disk took the folder away with its activations while the list kept it,
// so the next start showed it again. It now stays, watched and active, and the notice says so with the
// list's own failure after it; once there is room the same command removes it for good.
TEST(LibraryStateActions, removeWatchedFolderKeepsAFolderTheListStillHolds_itCameBackAtTheNextStart)
{
    ActionsFixture fixture;
    SmallFileSystem disk(Paths::dataFolder(), 2 * 1024 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    auto state = fixture.loaded();
    QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
    const QString id = state->folderLibrary().folders().constLast().id;
    QCoro::waitFor(state->library().setFolderActive(id, true));
    const QSet<QString> active = state->activation().activePaths();
    ASSERT_FALSE(active.isEmpty());

    ASSERT_TRUE(disk.fill());
    QCoro::waitFor(state->library().removeWatchedFolder(id));
    fixture.settle();
    ASSERT_TRUE(state->notices().notice());
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("« Watched » est toujours surveillé : il n'a pas pu être retiré de la liste enregistrée.\n"
                       "La liste des dossiers surveillés n'a pas pu être enregistrée dans « %1 » : plus de place "
                       "sur le disque. Le fichier garde la liste précédente.")
            .arg(Paths::displayPath(FolderLibrary::stateFilePath())));
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_EQ(watchedPaths(*state), QStringList { fixture.watched });
    EXPECT_TRUE(family(*state, kFixture));
    EXPECT_EQ(state->activation().activePaths(), active);
    state.reset();
    disk.freeSpace();
    state = fixture.loaded();
    EXPECT_EQ(watchedPaths(*state), QStringList { fixture.watched });
    EXPECT_EQ(state->activation().activePaths(), active);

    QCoro::waitFor(state->library().removeWatchedFolder(id));
    EXPECT_TRUE(watchedPaths(*state).isEmpty());
    EXPECT_TRUE(state->activation().activePaths().isEmpty());
    state.reset();
    EXPECT_TRUE(watchedPaths(*fixture.loaded()).isEmpty());
}

// "Activation automatique" on a full disk was announced (the menu's check on, the folder's fonts linked, the
// copies it left out told in a success notice over the list's failure) while "watched-folders.json" kept the
// previous setting, which the next start showed. The folder now keeps the setting the list holds, nothing is
// activated for the refused one, and an error notice says so with the list's own failure after it.
TEST(LibraryStateActions, automaticActivationTheListCannotSaveStaysAsItWas_itWasAnnouncedThenGoneAtTheNextStart)
{
    struct Case {
        bool on;
        QString notice;
    };
    const Case cases[] = {
        { true,
            QStringLiteral("« Mixed » ne s'active pas automatiquement : le changement n'a pas pu être enregistré.") },
        { false,
            QStringLiteral("« Mixed » s'active toujours automatiquement : le changement n'a pas pu être enregistré.") },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.on ? "on" : "off");
        ActionsFixture fixture;
        SmallFileSystem disk(Paths::dataFolder(), 2 * 1024 * 1024);
        GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
        const QString folder = folderWithACopy(fixture.sandbox);
        auto state = fixture.loaded();
        QCoro::waitFor(state->library().addWatchedFolder({ folder }));
        const QString id = onlyFolderId(*state);
        if (!test.on)
            QCoro::waitFor(state->library().setAutoActivate(id, true));
        ASSERT_EQ(state->folderLibrary().folder(id)->autoActivate, !test.on);
        const QSet<QString> active = state->activation().activePaths();
        const QByteArray saved = bytesOf(FolderLibrary::stateFilePath());
        state->notices().setNotice(std::nullopt);

        ASSERT_TRUE(disk.fill());
        QCoro::waitFor(state->library().setAutoActivate(id, test.on));
        fixture.settle();
        ASSERT_TRUE(state->notices().notice());
        EXPECT_EQ(state->notices().notice()->text,
            test.notice
                + QStringLiteral("\nLa liste des dossiers surveillés n'a pas pu être enregistrée dans « %1 » : plus "
                                 "de place sur le disque. Le fichier garde la liste précédente.")
                      .arg(Paths::displayPath(FolderLibrary::stateFilePath())));
        EXPECT_TRUE(state->notices().notice()->isError);
        // The sidebar's menu checks its item from this flag.
        EXPECT_EQ(state->folderLibrary().folder(id)->autoActivate, !test.on);
        EXPECT_EQ(state->activation().activePaths(), active);
        EXPECT_EQ(bytesOf(FolderLibrary::stateFilePath()), saved);
        state.reset();
        disk.freeSpace();
        EXPECT_EQ(fixture.loaded()->folderLibrary().folder(id)->autoActivate, !test.on);
    }
}

// "Tout activer" on a full disk links the folder's fonts, and the next start keeps them active, while
// "activation.json" keeps its previous list: that failure follows the notice of the copies left out.
TEST(LibraryStateActions, folderActivationOnAFullDiskTellsTheUnsavedListAfterTheCopiesLeftOut)
{
    ActionsFixture fixture;
    SmallFileSystem disk(Paths::dataFolder(), 2 * 1024 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    const QString folder = folderWithACopy(fixture.sandbox);
    const QString own = folder + QStringLiteral("/plain-regular.ttf");
    auto state = fixture.loaded();
    QCoro::waitFor(state->library().addWatchedFolder({ folder }));
    const QString id = onlyFolderId(*state);
    const QByteArray saved = bytesOf(ActivationManager::stateFilePath());
    state->notices().setNotice(std::nullopt);

    ASSERT_TRUE(disk.fill());
    QCoro::waitFor(state->library().setFolderActive(id, true));
    fixture.settle();
    ASSERT_TRUE(state->notices().notice());
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("1 fichier non activé : copie d'une police déjà installée.\nLa liste des polices activées "
                       "n'a pas pu être enregistrée dans « %1 » : plus de place sur le disque. Le fichier garde la "
                       "liste précédente ; les polices restent actives ou inactives comme affiché, au prochain "
                       "démarrage aussi.")
            .arg(Paths::displayPath(ActivationManager::stateFilePath())));
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_EQ(state->activation().activePaths(), QSet<QString> { own });
    EXPECT_EQ(bytesOf(ActivationManager::stateFilePath()), saved);
    state.reset();
    disk.freeSpace();
    EXPECT_EQ(fixture.loaded()->activation().activePaths(), QSet<QString> { own });
}

// A folder of copies of installed fonts was announced with all its files, then showed none of them: the
// installed font is the one the library shows. The notice now counts the files the folder shows and says
// how many were left out as copies.
TEST(LibraryStateActions, theWatchedFolderNoticeCountsTheFilesItShowsAndTheCopiesLeftOut)
{
    struct Case {
        QString folder;
        QStringList fixtures; // mono.ttf and measure-sans.ttf are installed
        QString notice;
        bool isError;
    };
    const QList<Case> cases {
        { QStringLiteral("Mêlé"), { QStringLiteral("mono.ttf"), QStringLiteral("plain-regular.ttf") },
            QStringLiteral("« Mêlé » surveillé : 1 fichier de police, visible dans Glyphora sans être installé. "
                           "1 fichier non affiché : copie d'une police déjà installée."),
            false },
        { QStringLiteral("Copies"), { QStringLiteral("mono.ttf"), QStringLiteral("measure-sans.ttf") },
            QStringLiteral("« Copies » surveillé : aucune police à afficher. 2 fichiers non affichés : copies de "
                           "polices déjà installées."),
            true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.folder.toStdString());
        ActionsFixture fixture;
        auto state = fixture.loaded();
        const QString folder = FolderLibrary::normalizedPath(fixture.sandbox.copyFixtures(test.folder, test.fixtures));
        QCoro::waitFor(state->library().addWatchedFolder({ folder }));
        ASSERT_TRUE(state->notices().notice());
        EXPECT_EQ(state->notices().notice()->text, test.notice);
        EXPECT_EQ(state->notices().notice()->isError, test.isError);
        // What the notice counts is what the folder shows.
        QSet<QString> shown;
        for (const FontRecord& record : state->library().allRecords()) {
            if (record.filePath.startsWith(folder + QLatin1Char('/')))
                shown.insert(record.filePath);
        }
        EXPECT_EQ(shown.size(), test.fixtures.size() - (test.isError ? 2 : 1));
    }
}

// "Tout restaurer" took the managed library's entry out of the sidebar while the browser showed it: no
// row was selected any more and the browser said that no font matched. A watched folder that leaves the
// list while shown (the managed library once its files are back, a folder a new parent took in) now gives
// way to the whole library, as a folder the user stops watching does.
TEST(LibraryStateActions, aShownFolderThatLeavesTheListGivesWayToTheWholeLibrary_mendedEmptyBrowserAfterRestore)
{
    ActionsFixture fixture;
    auto state = fixture.loaded();
    const auto visibleNames = [&state] {
        QStringList names;
        for (const FontFamily& family : state->visibleFamilies().families())
            names.append(family.name);
        return names;
    };
    FolderLibrary& folders = state->folderLibrary();
    const QString managedId = QString::fromLatin1(WatchedFolder::kManagedLibraryId);
    MigrationManifest manifest = MigrationManifest::fresh();
    manifest.entries.append({ Paths::userFontsFolder() + QStringLiteral("/A.otf"),
        LibraryMover::managedLibraryURL() + QStringLiteral("/A.otf"), QString(64, QLatin1Char('a')), 1,
        QDateTime::currentDateTimeUtc() });
    ASSERT_FALSE(manifest.save());
    folders.refreshManagedLibraryEntry();
    ASSERT_TRUE(folders.folder(managedId));
    state->browsing().setSidebarSelection(SidebarSelection::folder(managedId));
    // Every file is back: the restore refreshes the entry, which leaves.
    manifest.entries.clear();
    ASSERT_FALSE(manifest.save());
    folders.refreshManagedLibraryEntry();
    ASSERT_FALSE(folders.folder(managedId));
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
    EXPECT_EQ(visibleNames(), (QStringList { kFixed, kGamma }));

    const QString child = FolderLibrary::normalizedPath(
        fixture.sandbox.copyFixtures(QStringLiteral("Parent/Enfant"), { QStringLiteral("plain-regular.ttf") }));
    const QString other = FolderLibrary::normalizedPath(
        fixture.sandbox.copyFixtures(QStringLiteral("Autre"), { QStringLiteral("plain-bold.ttf") }));
    QCoro::waitFor(state->library().addWatchedFolder({ child, other }));
    const QList<WatchedFolder> watched = folders.folders();
    ASSERT_EQ(watched.size(), 2);
    state->browsing().setSidebarSelection(SidebarSelection::folder(watched.at(0).id));
    QCoro::waitFor(state->library().addWatchedFolder({ fixture.sandbox.path(QStringLiteral("Parent")) }));
    ASSERT_FALSE(folders.folder(watched.at(0).id));
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());

    // A folder that leaves while another is shown changes nothing.
    state->browsing().setSidebarSelection(SidebarSelection::folder(watched.at(1).id));
    const QString third = FolderLibrary::normalizedPath(
        fixture.sandbox.copyFixtures(QStringLiteral("Troisième"), { QStringLiteral("color.ttf") }));
    QCoro::waitFor(state->library().addWatchedFolder({ third }));
    QCoro::waitFor(state->library().removeWatchedFolder(folders.folders().last().id));
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::folder(watched.at(1).id));
}

// Watching the parent of a watched folder took that folder out of the sidebar without a word. The notice
// of the new folder now says which watched folders it took in.
TEST(LibraryStateActions, aParentFolderSaysWhichWatchedFoldersItTookIn_mendedSilentAbsorption)
{
    ActionsFixture fixture;
    auto state = fixture.loaded();
    const auto watch = [&](const QString& name, const QString& fixtureName) {
        const QString folder = FolderLibrary::normalizedPath(fixture.sandbox.copyFixtures(name, { fixtureName }));
        QCoro::waitFor(state->library().addWatchedFolder({ folder }));
        return folder;
    };
    watch(QStringLiteral("Seul/Sous"), QStringLiteral("plain-regular.ttf"));
    watch(QStringLiteral("Seul"), QStringLiteral("plain-bold.ttf"));
    ASSERT_TRUE(state->notices().notice());
    EXPECT_EQ(state->notices().notice()->text.section(QLatin1Char('\n'), -1),
        QStringLiteral("« Seul » surveillé : 2 fichiers de police, visibles dans Glyphora sans être installés. Il "
                       "couvre désormais le dossier surveillé « Sous », qui n'est plus listé à part."));
    EXPECT_FALSE(state->notices().notice()->isError);

    watch(QStringLiteral("Tous/Un"), QStringLiteral("plain-regular.ttf"));
    watch(QStringLiteral("Tous/Deux %1"), QStringLiteral("plain-bold.ttf"));
    watch(QStringLiteral("Tous"), QStringLiteral("color.ttf"));
    EXPECT_EQ(state->notices().notice()->text.section(QLatin1Char('\n'), -1),
        QStringLiteral("« Tous » surveillé : 3 fichiers de police, visibles dans Glyphora sans être installés. Il "
                       "couvre désormais les 2 dossiers surveillés « Un », « Deux %1 », qui ne sont plus listés à "
                       "part."));
    EXPECT_EQ(state->folderLibrary().folders().size(), 2);
}

// A damaged file put later in a watched folder, in a subfolder made since, was never told of: only the
// files found when the folder was added were. It is now told as those are, once the folder's watch has
// seen it arrive.
TEST(LibraryStateActions, aDamagedFileInASubfolderMadeLaterIsTold_mendedNeverReported)
{
    ActionsFixture fixture;
    auto state = fixture.loaded();
    QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
    const QString made = fixture.watched + QStringLiteral("/Nouveau");
    ASSERT_TRUE(QDir().mkpath(made));
    QFile broken(made + QStringLiteral("/cassé.ttf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    broken.close();
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("color.ttf")), made + QStringLiteral("/color.ttf")));

    const QString expected = QStringLiteral("Nouveaux fichiers dans « Watched » : 1 fichier n'a pas pu être lu.");
    // The folder's events and its rescan, on virtual time.
    const bool told = QTest::qWaitFor(
        [&] {
            fixture.scheduler.advance(250ms);
            const std::optional<Notices::Notice> notice = state->notices().notice();
            return notice && notice->text.contains(expected);
        },
        kEventuallyMs);
    ASSERT_TRUE(told) << (state->notices().notice() ? state->notices().notice()->text.toStdString() : "no notice");
    EXPECT_TRUE(state->notices().notice()->isError);
    // The readable file beside it shows as any font dropped in does.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            fixture.scheduler.advance(250ms);
            return family(*state, QStringLiteral("Glyphora Colour")).has_value();
        },
        kEventuallyMs));
}

TEST(LibraryStateActions, activatingAFamilyLinksItsWatchedFilesAndLeavesSystemFamiliesAlone)
{
    ActionsFixture fixture;
    auto state = fixture.loaded();
    QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
    const std::optional<FontFamily> watched = family(*state, kFixture);
    const std::optional<FontFamily> system = family(*state, kFixed);
    ASSERT_TRUE(watched && system);
    EXPECT_EQ(state->library().activationState(*watched), LibraryState::ActivationState::inactive);
    state->notices().setNotice(std::nullopt);

    // A family outside every watched folder: nothing registered, nothing posted.
    QCoro::waitFor(state->library().setActive({ *system }, true));
    QCoro::waitFor(state->library().setActive({ *system }, false));
    EXPECT_TRUE(state->activation().activePaths().isEmpty());
    EXPECT_FALSE(QFileInfo(UserFontRegistry::linkPath(system->faces.first().filePath)).isSymLink());
    EXPECT_FALSE(state->notices().notice());

    QCoro::waitFor(state->library().setActive({ *watched, *system }, true));
    EXPECT_EQ(state->activation().activePaths(), filesOf(*watched));
    EXPECT_EQ(ActivationManager::loadSavedPaths(), filesOf(*watched));
    for (const QString& file : filesOf(*watched))
        EXPECT_TRUE(QFileInfo(UserFontRegistry::linkPath(file)).isSymLink()) << file.toStdString();
    EXPECT_EQ(state->library().activationState(*watched), LibraryState::ActivationState::active);
    EXPECT_FALSE(state->notices().notice());

    QCoro::waitFor(state->library().setActive({ *watched }, false));
    EXPECT_TRUE(ActivationManager::loadSavedPaths().isEmpty());
    for (const QString& file : filesOf(*watched))
        EXPECT_FALSE(QFileInfo(UserFontRegistry::linkPath(file)).isSymLink()) << file.toStdString();
    EXPECT_EQ(state->library().activationState(*watched), LibraryState::ActivationState::inactive);
}

TEST(LibraryStateActions, aFailedActivationPostsTheManagersErrorAsItIs)
{
    ActionsFixture fixture;
    FakeFontRegistry registry;
    auto state = fixture.loaded(&registry);
    QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
    const std::optional<FontFamily> watched = family(*state, kFixture);
    ASSERT_TRUE(watched);
    registry.refuse(watched->faces.first().filePath, QStringLiteral("Refus de « %1 »"));
    // The user acts again in a later turn, once the window has shown the folder's notice: notices of one
    // turn are shown together.
    QCoreApplication::sendPostedEvents(&state->notices(), QEvent::MetaCall);

    QCoro::waitFor(state->library().setActive({ *watched }, true));
    ASSERT_TRUE(state->notices().notice());
    EXPECT_EQ(state->notices().notice()->text, QStringLiteral("Activation incomplète : Refus de « %1 » (1 fichier)"));
    EXPECT_TRUE(state->notices().notice()->isError);

    // A failed deactivation is not reported.
    registry.refuse(watched->faces.last().filePath, QStringLiteral("Refus"));
    state->notices().setNotice(std::nullopt);
    QCoro::waitFor(state->library().setActive({ *watched }, false));
    EXPECT_FALSE(state->notices().notice());
}

TEST(LibraryStateActions, folderActivationOfAnUnknownFolderDoesNothing)
{
    ActionsFixture fixture;
    FakeFontRegistry registry;
    auto state = fixture.loaded(&registry);
    QCoro::waitFor(state->library().setFolderActive(QStringLiteral("no-such-folder"), true));
    EXPECT_TRUE(registry.registerCalls.isEmpty());
}

TEST(LibraryStateActions, aBurstOfNotificationsGivesOneResyncAfterTheLast)
{
    ActionsFixture fixture;
    auto state = fixture.loaded();
    fixture.settle();
    // Only the notifications below count: the watch of the font folders would announce the copies itself.
    RegisteredFontsNotifier::instance().stopWatching();
    QSignalSpy records(&state->library(), &LibraryState::allRecordsChanged);
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-italic.ttf")),
        fixture.systemFonts + QStringLiteral("/plain-italic.ttf")));
    FontConfig::reinitialize();

    RegisteredFontsNotifier& notifier = RegisteredFontsNotifier::instance();
    notifier.notifyChanged();
    fixture.scheduler.advance(400ms);
    notifier.notifyChanged();
    fixture.scheduler.advance(400ms);
    notifier.notifyChanged();
    fixture.scheduler.advance(1499ms);
    fixture.settle();
    EXPECT_EQ(records.count(), 0);

    fixture.scheduler.advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return records.count() == 1; }, kEventuallyMs));
    EXPECT_TRUE(family(*state, kFixture));
    fixture.settle();
    EXPECT_EQ(state->store()->loadAll(), state->library().allRecords());

    // Nothing else was pending: a later change stays unseen until the next notification.
    ASSERT_TRUE(QFile::copy(
        Sandbox::fixture(QStringLiteral("plain-bold.ttf")), fixture.systemFonts + QStringLiteral("/plain-bold.ttf")));
    FontConfig::reinitialize();
    fixture.scheduler.advance(10s);
    fixture.settle();
    EXPECT_EQ(records.count(), 1);
}

TEST(LibraryStateActions, aResyncFollowsFacesThatLeaveOrMoveAndTheNextStartReadsItsSaveBack)
{
    ActionsFixture fixture;
    // A face the index skips makes the system list more faces than the index holds records.
    const QString elsewhere
        = fixture.sandbox.copyFixtures(QStringLiteral("elsewhere"), { QStringLiteral("dot-ps-name.ttf") });
    fixture.sandbox.setFontFolders({ fixture.systemFonts, elsewhere });
    std::optional<FontRecord> movedBefore;
    {
        auto state = fixture.loaded();
        QSignalSpy records(&state->library(), &LibraryState::allRecordsChanged);
        QCoro::waitFor(state->library().refreshRegisteredFonts());
        EXPECT_EQ(records.count(), 0); // nothing changed: nothing installed

        movedBefore = family(*state, kFixed)->faces.first();
        const QString moved = elsewhere + QStringLiteral("/mono.ttf");
        ASSERT_TRUE(QFile::rename(movedBefore->filePath, moved));
        ASSERT_TRUE(QFile::remove(fixture.systemFonts + QStringLiteral("/measure-sans.ttf")));
        FontConfig::reinitialize();
        QCoro::waitFor(state->library().refreshRegisteredFonts());
        EXPECT_EQ(records.count(), 1);
        EXPECT_EQ(familyNames(*state), QStringList { kFixed });
        EXPECT_EQ(state->library().allRecords().size(), 1);
        EXPECT_EQ(state->library().allRecords().first().filePath, moved);
        EXPECT_EQ(state->library().allRecords().first().postScriptName, movedBefore->postScriptName);
        EXPECT_EQ(state->store()->loadAll(), state->library().allRecords());
    }

    // The saved list counts as up to date: the next start reads it back instead of rebuilding.
    auto state = fixture.make();
    QStringList shown;
    QObject::connect(&state->library(), &LibraryState::indexMessageChanged, state.get(),
        [&] { shown.append(state->library().indexMessage()); });
    QCoro::waitFor(state->library().load());
    EXPECT_TRUE(shown.contains(QStringLiteral("Lecture de l'index…"))) << shown.join(u'|').toStdString();
    EXPECT_EQ(familyNames(*state), QStringList { kFixed });
}

// A font file updated in place (a new version copied over the old one, a synced folder) kept its old
// record while samples were drawn from the new file: version, metrics and filters stayed the old ones.
// The re-sync now reads again a record whose file's size or modification time changed.
TEST(LibraryStateActions, aResyncRereadsAFileUpdatedInPlace_itsOldRecordWasKeptBefore)
{
    ActionsFixture fixture;
    const QString folder
        = fixture.sandbox.copyFixtures(QStringLiteral("updated"), { QStringLiteral("plain-regular.ttf") });
    fixture.sandbox.setFontFolders({ fixture.systemFonts, folder });
    auto state = fixture.loaded();
    const QString name = QStringLiteral("GlyphoraFixture-Regular");
    ASSERT_TRUE(state->library().record(name));
    ASSERT_EQ(state->library().record(name)->version, QStringLiteral("Version 1.000"));

    // Written over, not replaced: the folder does not change.
    QFile newer(Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/plain-regular-v2.ttf"));
    ASSERT_TRUE(newer.open(QIODevice::ReadOnly));
    const QByteArray bytes = newer.readAll();
    QFile file(folder + QStringLiteral("/plain-regular.ttf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    // A time of its own, whatever the clock's resolution (the sizes may well be equal).
    const struct timespec later[2] = { { 0, UTIME_OMIT }, { QDateTime::currentSecsSinceEpoch() + 60, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file.fileName()).constData(), later, 0), 0);

    QCoro::waitFor(state->library().refreshRegisteredFonts());
    const std::optional<FontRecord> record = state->library().record(name);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->version, QStringLiteral("Version 2.000"));
    EXPECT_EQ(record->fileSize, bytes.size());
    fixture.settle();
    EXPECT_EQ(state->store()->loadAll(), state->library().allRecords());
}

// A font rewritten in place, nothing else in its folder changing, kept its old record (version, metrics,
// coverage) for the whole session: the watches followed folder listings alone. In the user's font folder,
// or active in a watched folder, it now reaches a re-sync on its own and its record shows the new version.
TEST(LibraryStateActions, mendedAFontRewrittenInPlaceReachesItsRecordOnItsOwn)
{
    struct Case {
        const char* where;
        bool watched;
    };
    for (const Case& c : { Case { "in the user's font folder", false }, Case { "active in a watched folder", true } }) {
        SCOPED_TRACE(c.where);
        ActionsFixture fixture;
        QString file = fixture.watched + QStringLiteral("/plain-regular.ttf");
        if (!c.watched) {
            ASSERT_TRUE(Paths::ensureFolder(Paths::userFontsFolder()));
            file = Paths::userFontsFolder() + QStringLiteral("/plain-regular.ttf");
            ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")), file));
            // As the program starts: its configuration is made once the file is there.
            FontConfig::reinitialize();
        }
        auto state = fixture.loaded();
        if (c.watched) {
            QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
            QCoro::waitFor(state->library().setFolderActive(onlyFolderId(*state), true));
            ASSERT_TRUE(state->activation().activePaths().contains(file));
            // Dated a second back, as if made a second before the change: file times tick coarsely.
            const QByteArray link = QFile::encodeName(UserFontRegistry::linkPath(file));
            struct stat linkInfo { };
            ASSERT_EQ(::lstat(link.constData(), &linkInfo), 0);
            const timespec back[2] = { { linkInfo.st_mtim.tv_sec - 1, 0 }, { linkInfo.st_mtim.tv_sec - 1, 0 } };
            ASSERT_EQ(::utimensat(AT_FDCWD, link.constData(), back, AT_SYMLINK_NOFOLLOW), 0);
        }
        const QString name = QStringLiteral("GlyphoraFixture-Regular");
        const auto version = [&] {
            const std::optional<FontRecord> record = state->library().record(name);
            return record ? record->version.value_or(QString()) : QString();
        };
        ASSERT_EQ(version(), QStringLiteral("Version 1.000"));
        fixture.settle();
        fixture.scheduler.runAll();

        QFile newer(Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/plain-regular-v2.ttf"));
        ASSERT_TRUE(newer.open(QIODevice::ReadOnly));
        const QByteArray bytes = newer.readAll();
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
        out.close();
        // A time of its own, whatever the clock's resolution (the sizes may well be equal).
        const struct timespec later[2] = { { 0, UTIME_OMIT }, { QDateTime::currentSecsSinceEpoch() + 60, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), later, 0), 0);

        const bool reread = QTest::qWaitFor(
            [&] {
                fixture.scheduler.advance(500ms);
                return version() == QStringLiteral("Version 2.000");
            },
            kEventuallyMs);
        EXPECT_TRUE(reread) << version().toStdString();
        fixture.settle();
        if (c.watched)
            QCoro::waitFor(state->library().setFolderActive(onlyFolderId(*state), false));
    }
}

// An inactive font of a watched folder rewritten in place, or replaced by a copy that kept its size and
// time (a sync tool renaming its copy over it), kept its old record for the whole session: the folder's
// listing did not change, so its rescan neither read the file again for this process nor re-synced the
// records. The rescan now reads again every file whose size, time or inode changed, active or not.
TEST(LibraryStateActions, anInactiveFontRewrittenInAWatchedFolderIsReadAgainByItsRescan_itKeptItsOldRecordBefore)
{
    enum class Change { rewriteWithNewVersion, replaceKeepingSizeAndTime };
    struct Case {
        const char* name;
        Change change;
    };
    for (const Case& c : { Case { "rewritten in place", Change::rewriteWithNewVersion },
             Case { "replaced, same size and time", Change::replaceKeepingSizeAndTime } }) {
        SCOPED_TRACE(c.name);
        ActionsFixture fixture;
        auto state = fixture.loaded();
        QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
        fixture.scheduler.runAll();
        fixture.settle();
        const QString name = QStringLiteral("GlyphoraFixture-Regular");
        const QString path = fixture.watched + QStringLiteral("/plain-regular.ttf");
        const std::optional<FontRecord> before = state->library().record(name);
        ASSERT_TRUE(before);
        ASSERT_EQ(before->filePath, path);
        ASSERT_TRUE(state->activation().activePaths().isEmpty());

        struct stat old { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &old), 0);
        if (c.change == Change::rewriteWithNewVersion) {
            QFile newer(Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/plain-regular-v2.ttf"));
            ASSERT_TRUE(newer.open(QIODevice::ReadOnly));
            const QByteArray bytes = newer.readAll();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(bytes), bytes.size());
            file.close();
            const struct timespec later[2] = { { 0, UTIME_OMIT }, { old.st_mtim.tv_sec + 60, 0 } };
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0), 0);
        } else {
            // Embedding restricted (OS/2 fsType), the rest as it was, renamed over with the old time.
            const QString copy = fixture.watched + QStringLiteral("/.plain-regular.sync");
            ASSERT_TRUE(QFile::copy(path, copy));
            ASSERT_TRUE(patchSfntTable(copy, "OS/2", 8, u16BE(0x0002)));
            const struct timespec same[2] = { old.st_atim, old.st_mtim };
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), same, 0), 0);
            ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
        }

        QCoro::waitFor(state->folderLibrary().rescanAll());
        fixture.scheduler.advance(std::chrono::seconds(2));
        const auto reread = [&] {
            const std::optional<FontRecord> record = state->library().record(name);
            return record
                && (c.change == Change::rewriteWithNewVersion ? record->version == QStringLiteral("Version 2.000")
                                                              : record->fsType == 0x0002);
        };
        EXPECT_TRUE(QTest::qWaitFor(reread, kEventuallyMs));
        fixture.settle();
        EXPECT_TRUE(state->activation().activePaths().isEmpty());
    }
}

// "Reconstruire l'index" left every sample, open face and character set of the session as it was, so a
// design shown wrong stayed wrong until a restart. A rebuild now drops them all.
TEST(LibraryStateActions, aRebuildDropsWhatTheFilesLookedLike_samplesSurvivedItBefore)
{
    ActionsFixture fixture;
    auto state = fixture.loaded();
    const std::shared_ptr<FaceCharacterSets> before = state->library().characterSets();
    QSignalSpy started(&state->library(), &LibraryState::rebuildStarted);
    QCoro::waitFor(state->library().rebuildIndex());
    EXPECT_EQ(started.count(), 1);
    EXPECT_NE(state->library().characterSets(), before);
    EXPECT_FALSE(state->library().families().isEmpty());
}

TEST(LibraryStateActions, anInstalledFontWinsOverItsCopyInAWatchedFolderWhateverThePaths)
{
    // The copy of an installed font in a watched folder once took the record over when its path sorted
    // first: the system family then carried an activation pill. Folder names on both sides of "system".
    for (const QString& name : { QStringLiteral("Clash"), QStringLiteral("zz-clash") }) {
        SCOPED_TRACE(name.toStdString());
        ActionsFixture fixture;
        const QString folder = FolderLibrary::normalizedPath(
            fixture.sandbox.copyFixtures(name, { QStringLiteral("mono.ttf"), QStringLiteral("plain-regular.ttf") }));
        auto state = fixture.loaded();
        QCoro::waitFor(state->library().addWatchedFolder({ folder }));
        QCoro::waitFor(state->library().rebuildIndex());
        const std::optional<FontFamily> fixed = family(*state, kFixed);
        ASSERT_TRUE(fixed);
        EXPECT_EQ(filesOf(*fixed), QSet<QString> { fixture.systemFonts + QStringLiteral("/mono.ttf") });
        EXPECT_EQ(state->library().activationState(*fixed), LibraryState::ActivationState::system);
        EXPECT_EQ(state->library().familyCount(onlyFolderId(*state)), 1) << "the folder's own family";
    }
}

// "Tout activer" and the automatic activation linked the copies of installed fonts too, which the library
// hides: other programs then listed those families twice.
TEST(LibraryStateActions, wholeFolderActivationsLeaveCopiesOfInstalledFontsUnlinked_theyWereLinkedBefore)
{
    ActionsFixture fixture;
    // mono.ttf is installed (the sandbox's system fonts); its copy sits beside a font of the folder's own.
    const QString folder = FolderLibrary::normalizedPath(fixture.sandbox.copyFixtures(
        QStringLiteral("Mixed"), { QStringLiteral("mono.ttf"), QStringLiteral("plain-regular.ttf") }));
    const QString copy = folder + QStringLiteral("/mono.ttf");
    const QString own = folder + QStringLiteral("/plain-regular.ttf");
    auto state = fixture.loaded();
    QCoro::waitFor(state->library().addWatchedFolder({ folder }));
    const QString id = onlyFolderId(*state);
    const auto leftOut = [&](qint64 count) {
        return QTest::qWaitFor(
            [&] {
                fixture.settle();
                return state->library().installedCopyCount(id) == count;
            },
            kEventuallyMs);
    };
    ASSERT_TRUE(leftOut(1));
    EXPECT_EQ(state->library().installedCopies(), QSet<QString> { copy });

    QCoro::waitFor(state->library().setFolderActive(id, true));
    EXPECT_EQ(state->activation().activePaths(), QSet<QString> { own });
    QCoro::waitFor(state->library().setFolderActive(id, false));
    ASSERT_TRUE(state->activation().activePaths().isEmpty());

    // Turning the automatic activation on, then fonts arriving in the folder: a copy stays unlinked.
    QCoro::waitFor(state->library().setAutoActivate(id, true));
    EXPECT_EQ(state->activation().activePaths(), QSet<QString> { own });
    const QString secondCopy = folder + QStringLiteral("/measure-sans.ttf");
    const QString bold = folder + QStringLiteral("/plain-bold.ttf");
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("measure-sans.ttf")), secondCopy));
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), bold));
    QCoro::waitFor(state->folderLibrary().rescanAll());
    EXPECT_EQ(state->activation().activePaths(), (QSet<QString> { own, bold }));
    QCoro::waitFor(state->library().refreshRegisteredFonts());
    ASSERT_TRUE(leftOut(2));
    EXPECT_EQ(CountTexts::installedCopiesLeftOut(2),
        QStringLiteral("2 fichiers non activés avec le dossier : copies de polices déjà installées."));

    // What the user activates on purpose is linked, a copy included.
    FontRecord copiedFace;
    copiedFace.postScriptName = QStringLiteral("GlyphoraFixed-Regular");
    copiedFace.family = kFixed;
    copiedFace.filePath = copy;
    const FontFamily copied { kFixed, { copiedFace } };
    QCoro::waitFor(state->library().setActive({ copied }, true));
    EXPECT_TRUE(state->activation().activePaths().contains(copy));
}

// The library manager's take-over and its "Tout activer" linked the copies of installed fonts the folder
// activations leave out, and the managed library's row counted none of the families of those files.
TEST(LibraryStateActions, everyActivationOfManyFilesLeavesCopiesOfInstalledFontsOutAndSaysHowMany)
{
    ActionsFixture fixture;
    const QString userFonts = Paths::userFontsFolder();
    ASSERT_TRUE(Paths::ensureFolder(userFonts));
    // mono.ttf is installed (the sandbox's system fonts); plain-regular.ttf is the user's own. Both are
    // installed in the user's fonts folder too, and the records name those files until the index follows
    // the take-over.
    for (const QString& name : { QStringLiteral("mono.ttf"), QStringLiteral("plain-regular.ttf") })
        ASSERT_TRUE(QFile::copy(Sandbox::fixture(name), userFonts + QLatin1Char('/') + name));
    fixture.sandbox.setFontFolders({ fixture.systemFonts, userFonts });
    auto state = fixture.loaded();
    ASSERT_TRUE(state->library().record(QStringLiteral("GlyphoraFixed-Regular")));
    ASSERT_EQ(state->library().record(QStringLiteral("GlyphoraFixed-Regular"))->filePath,
        userFonts + QStringLiteral("/mono.ttf"));
    const QString library = LibraryMover::managedLibraryURL();
    const QString copy = library + QStringLiteral("/mono.ttf");
    const QString own = library + QStringLiteral("/plain-regular.ttf");

    LibraryManager manager(*state);
    ASSERT_TRUE(manager.runMigration(false));
    ASSERT_TRUE(fixture.finishes(manager));
    EXPECT_EQ(state->activation().activePaths(), QSet<QString> { own });
    EXPECT_EQ(manager.report(),
        QStringLiteral("2 fichiers déplacés. 1 fichier non activé : copie d'une police déjà installée."));

    // The managed library's row counts both files' families, as its sheet counts both files, and shows them.
    const std::optional<WatchedFolder> managed = state->folderLibrary().folderContaining(own);
    ASSERT_TRUE(managed);
    ASSERT_TRUE(managed->isManagedLibrary);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            fixture.settle();
            return state->library().familyCount(managed->id) == 2;
        },
        kEventuallyMs));
    state->browsing().setSidebarSelection(SidebarSelection::folder(managed->id));
    QStringList shown;
    for (const FontFamily& family : state->visibleFamilies().families())
        shown.append(family.name);
    EXPECT_EQ(shown, (QStringList { kFixed, kFixture }));

    QCoro::waitFor(state->activation().deactivate({ own }));
    struct Case {
        const char* path;
        std::function<void()> activate;
        std::function<QString()> told;
    };
    const Case cases[] = {
        { "the sheet's Tout activer",
            [&] {
                ASSERT_TRUE(manager.activateAll());
                ASSERT_TRUE(QTest::qWaitFor([&] { return manager.installedCopiesLeftOut() == 1; }, kEventuallyMs));
            },
            [&] { return CountTexts::installedCopiesNotActivated(manager.installedCopiesLeftOut()); } },
        { "the folder row's Tout activer", [&] { QCoro::waitFor(state->library().setFolderActive(managed->id, true)); },
            [&] { return state->notices().notice() ? state->notices().notice()->text : QString(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        state->notices().setNotice(std::nullopt);
        c.activate();
        EXPECT_EQ(state->activation().activePaths(), QSet<QString> { own });
        EXPECT_EQ(c.told(), QStringLiteral("1 fichier non activé : copie d'une police déjà installée."));
        QCoro::waitFor(state->activation().deactivate({ own }));
    }
    EXPECT_FALSE(state->activation().activePaths().contains(copy));
}

// Two versions of one face in the user's fonts folder, taken over, restored, then taken over again in the
// same session: the second take-over took each for a copy of an installed font (the other one) and left
// both unlinked, so the face vanished from every other program until a restart.
TEST(LibraryStateActions, aSecondTakeOverLinksTwoVersionsOfOneFace_itLeftThemOutAsCopiesOfEachOther)
{
    ActionsFixture fixture;
    const QString userFonts = Paths::userFontsFolder();
    ASSERT_TRUE(Paths::ensureFolder(userFonts));
    QSet<QString> managed;
    for (const QString& version : { Sandbox::fixture(QStringLiteral("plain-regular.ttf")),
             Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/plain-regular-v2.ttf") }) {
        const QString name = QFileInfo(version).fileName();
        ASSERT_TRUE(QFile::copy(version, userFonts + QLatin1Char('/') + name));
        managed.insert(LibraryMover::managedLibraryURL() + QLatin1Char('/') + name);
    }
    fixture.sandbox.setFontFolders({ fixture.systemFonts, userFonts });
    auto state = fixture.loaded();
    LibraryManager manager(*state);
    for (const char* round : { "first take-over", "second take-over" }) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.runMigration(false));
        ASSERT_TRUE(fixture.finishes(manager));
        EXPECT_EQ(manager.report(), QStringLiteral("2 fichiers déplacés et réactivés."));
        EXPECT_EQ(state->activation().activePaths(), managed);
        ASSERT_TRUE(manager.runRestore());
        ASSERT_TRUE(fixture.finishes(manager));
        ASSERT_EQ(manager.report(), QStringLiteral("2 fichiers remis en place."));
    }
}

// Two byte-identical files in the user's fonts folder, taken over together, were both linked: every
// program listed their face twice. One is linked, the other told as a copy, as a copy of an installed font
// is, here and by the managed library's row; a second version of that face (other bytes) is linked too.
// And the files named as archives made on Windows leave them (a backslash, a tab) came back from the
// library no more: « Tout restaurer » said they were outside it. Now every file comes back.
TEST(LibraryStateActions, aTakeOverLinksOneOfTwoIdenticalFilesAndEveryNameComesBack_bothWereLinkedAndOddNamesKept)
{
    ActionsFixture fixture;
    const QString userFonts = Paths::userFontsFolder();
    ASSERT_TRUE(Paths::ensureFolder(userFonts));
    const QString regular = Sandbox::fixture(QStringLiteral("plain-regular.ttf"));
    const struct {
        QString fixture;
        QString name;
    } fonts[] = {
        { regular, QStringLiteral("plain-regular.ttf") },
        { regular, QStringLiteral("plain-regular copie.ttf") },
        { Sandbox::fixture(QStringLiteral("plain-bold.ttf")), QStringLiteral("Fonts\\plain-bold.ttf") },
        { Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/plain-regular-v2.ttf"),
            QStringLiteral("Nouvelle\tversion.ttf") },
    };
    for (const auto& [from, name] : fonts)
        ASSERT_TRUE(QFile::copy(from, userFonts + QLatin1Char('/') + name)) << name.toStdString();
    fixture.sandbox.setFontFolders({ fixture.systemFonts, userFonts });
    auto state = fixture.loaded();
    LibraryManager manager(*state);
    ASSERT_TRUE(manager.runMigration(false));
    ASSERT_TRUE(fixture.finishes(manager));
    EXPECT_EQ(manager.report(),
        QStringLiteral("4 fichiers déplacés. 1 fichier non activé : copie d'une police déjà installée."));
    const QString library = LibraryMover::managedLibraryURL() + QLatin1Char('/');
    const QSet<QString> linked { library + QStringLiteral("plain-regular.ttf"),
        library + QStringLiteral("Fonts\\plain-bold.ttf"), library + QStringLiteral("Nouvelle\tversion.ttf") };
    EXPECT_EQ(state->activation().activePaths(), linked);
    const QString managedId = QString::fromLatin1(WatchedFolder::kManagedLibraryId);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            fixture.settle();
            return state->library().installedCopyCount(managedId) == 1;
        },
        kEventuallyMs));
    // The library's own rows, read since, keep the same file of the two.
    QCoro::waitFor(state->library().setFolderActive(managedId, true));
    EXPECT_EQ(state->activation().activePaths(), linked);

    ASSERT_TRUE(manager.runRestore());
    ASSERT_TRUE(fixture.finishes(manager));
    EXPECT_EQ(manager.report(), QStringLiteral("4 fichiers remis en place."));
    EXPECT_FALSE(manager.error()) << manager.error().value_or(QString()).toStdString();
    for (const auto& [from, name] : fonts)
        EXPECT_EQ(bytesOf(userFonts + QLatin1Char('/') + name), bytesOf(from)) << name.toStdString();
    EXPECT_TRUE(state->activation().activePaths().isEmpty());
}

// A watched folder holding two identical collections, the copy's name sorting first: « Tout activer »
// linked the other one while the records named the copy, so the family showed inactive while every program
// listed it, and switching the family on linked the copy too: every face was listed twice. Whatever the
// user does, at most one of the two is linked, and the family shows whether one is.
TEST(LibraryStateActions, mendedTwinFilesAreLinkedOnceAndTheFamilyShowsTheLinkedOne_itShowedInactiveAndLinkedBoth)
{
    using Step = std::function<void(AppState&, const QString& folderId)>;
    const auto family = [](AppState& state) {
        const std::optional<FontFamily> found = ::family(state, QStringLiteral("Glyphora Pair"));
        return found ? *found : FontFamily {};
    };
    const Step folderOn
        = [](AppState& state, const QString& id) { QCoro::waitFor(state.library().setFolderActive(id, true)); };
    const Step automatic
        = [](AppState& state, const QString& id) { QCoro::waitFor(state.library().setAutoActivate(id, true)); };
    const Step familyOn
        = [&](AppState& state, const QString&) { QCoro::waitFor(state.library().setActive({ family(state) }, true)); };
    const Step familyOff
        = [&](AppState& state, const QString&) { QCoro::waitFor(state.library().setActive({ family(state) }, false)); };
    // As a host's missing fonts are: the files of the records' faces.
    const Step recordsOn = [&](AppState& state, const QString&) {
        QCoro::waitFor(state.library().activateLeavingOutCopies(filesOf(family(state)).values()));
    };
    const struct {
        const char* steps;
        QList<Step> run;
        bool linked;
    } cases[] = {
        { "folder on, family on", { folderOn, familyOn }, true },
        { "family on, folder on", { familyOn, folderOn }, true },
        { "automatic activation, family on", { automatic, familyOn }, true },
        { "folder on, family off", { folderOn, familyOff }, false },
        { "folder on, family off, family on", { folderOn, familyOff, familyOn }, true },
        { "folder on, the records' files on", { folderOn, recordsOn }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        ActionsFixture fixture;
        const QString folder = FolderLibrary::normalizedPath(fixture.sandbox.path(QStringLiteral("Twins")));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString copy = folder + QStringLiteral("/pair-copie.ttc");
        const QString kept = folder + QStringLiteral("/pair.ttc");
        for (const QString& file : { copy, kept })
            ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("collection.ttc")), file));
        auto state = fixture.loaded();
        QCoro::waitFor(state->library().addWatchedFolder({ folder }));
        const QString id = onlyFolderId(*state);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                fixture.settle();
                return state->library().installedCopyCount(id) == 1;
            },
            kEventuallyMs));
        ASSERT_EQ(filesOf(family(*state)), QSet<QString> { copy }) << "the records name the copy";

        for (const Step& step : c.run)
            step(*state, id);
        const QStringList links = linkedTargets();
        EXPECT_EQ(links.size(), c.linked ? 1 : 0) << links.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(state->activation().activePaths(), QSet<QString>(links.cbegin(), links.cend()));
        EXPECT_EQ(state->library().activationState(family(*state)),
            c.linked ? LibraryState::ActivationState::active : LibraryState::ActivationState::inactive);
    }
}

// A take-over leaves a font whose name is not UTF-8 in the fonts folder, where every program finds it; its
// byte-identical twin moved into the library was linked as well, and the face was listed twice. The twin
// stays unlinked and is told as the copy of an installed font it is.
TEST(LibraryStateActions, mendedATakeOverLinksNoTwinOfAFontItLeavesBehind_bothWereActive)
{
    ActionsFixture fixture;
    const QString userFonts = Paths::userFontsFolder();
    ASSERT_TRUE(Paths::ensureFolder(userFonts));
    const QString regular = Sandbox::fixture(QStringLiteral("plain-regular.ttf"));
    ASSERT_TRUE(QFile::copy(regular, userFonts + QStringLiteral("/Cafe.ttf")));
    ASSERT_TRUE(
        QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), userFonts + QStringLiteral("/Bold.ttf")));
    NativeNamedFiles written;
    const QByteArray leftBehind = QFile::encodeName(userFonts) + "/Caf\xe9.ttf";
    ASSERT_TRUE(written.write(leftBehind, bytesOf(regular)));
    fixture.sandbox.setFontFolders({ fixture.systemFonts, userFonts });
    auto state = fixture.loaded();
    LibraryManager manager(*state);
    ASSERT_TRUE(manager.runMigration(false));
    ASSERT_TRUE(fixture.finishes(manager));

    const QString bold = LibraryMover::managedLibraryURL() + QStringLiteral("/Bold.ttf");
    EXPECT_EQ(linkedTargets(), QStringList { bold });
    EXPECT_EQ(state->activation().activePaths(), QSet<QString> { bold });
    // Told where the user acted, with the file left behind.
    const QString report = manager.error().value_or(QString());
    EXPECT_TRUE(report.startsWith(
        QStringLiteral("2 fichiers déplacés. 1 fichier non activé : copie d'une police déjà installée.")))
        << report.toStdString();
    EXPECT_TRUE(QFileInfo::exists(LibraryMover::managedLibraryURL() + QStringLiteral("/Cafe.ttf")));
}

// "Tout restaurer" on a full data folder brought every font back, but the record of the moves kept their
// entries (no room to rewrite it), and the index rebuild that follows read that record again: the sidebar
// went on showing « Bibliothèque Glyphora 0 ». On a real full volume, the row goes and stays gone.
TEST(LibraryStateActions, theManagedLibraryRowGoesAfterARestoreOnAFullDisk_theRebuildBroughtItBack)
{
    ActionsFixture fixture;
    SmallFileSystem disk(Paths::dataHome(), 4 * 1024 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    const QString userFonts = Paths::userFontsFolder();
    ASSERT_TRUE(Paths::ensureFolder(userFonts));
    const QStringList fonts { QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf") };
    for (const QString& name : fonts)
        ASSERT_TRUE(QFile::copy(Sandbox::fixture(name), userFonts + QLatin1Char('/') + name));
    fixture.sandbox.setFontFolders({ fixture.systemFonts, userFonts });
    auto state = fixture.loaded();
    LibraryManager manager(*state);
    const QString managedId = QString::fromLatin1(WatchedFolder::kManagedLibraryId);
    ASSERT_TRUE(manager.runMigration(false));
    ASSERT_TRUE(fixture.finishes(manager));
    ASSERT_EQ(manager.report(), QStringLiteral("2 fichiers déplacés et réactivés."));
    ASSERT_TRUE(state->folderLibrary().folder(managedId));

    ASSERT_TRUE(disk.fill());
    ASSERT_TRUE(manager.runRestore());
    ASSERT_TRUE(fixture.finishes(manager));
    EXPECT_TRUE(manager.error().value_or(QString()).startsWith(QStringLiteral("2 fichiers remis en place.")))
        << manager.error().value_or(manager.report().value_or(QString())).toStdString();
    for (const QString& name : fonts)
        EXPECT_TRUE(QFile::exists(userFonts + QLatin1Char('/') + name)) << name.toStdString();
    ASSERT_EQ(MigrationManifest::load().entries.size(), 2) << "the record could not say so";
    EXPECT_FALSE(manager.isMigrated());
    EXPECT_FALSE(state->folderLibrary().folder(managedId));
    QCoro::waitFor(state->library().rebuildIndex());
    EXPECT_FALSE(state->folderLibrary().folder(managedId));
}

TEST(LibraryStateActions, aRecordWhoseFileIsNoLongerOfferedTakesTheRemainingFileOfItsName)
{
    ActionsFixture fixture;
    const QString watched = fixture.watched + QStringLiteral("/plain-regular.ttf");
    const QString installedFolder
        = fixture.sandbox.copyFixtures(QStringLiteral("installed"), { QStringLiteral("plain-regular.ttf") });
    const QString installed = installedFolder + QStringLiteral("/plain-regular.ttf");
    auto state = fixture.loaded();
    QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
    const auto fileOf = [&] {
        const std::optional<FontRecord> record = state->library().record(QStringLiteral("GlyphoraFixture-Regular"));
        return record ? record->filePath : QString();
    };
    ASSERT_EQ(fileOf(), watched);

    // Installed meanwhile: the record keeps its file while that file is still offered.
    fixture.sandbox.setFontFolders({ fixture.systemFonts, installedFolder });
    QCoro::waitFor(state->library().refreshRegisteredFonts());
    EXPECT_EQ(fileOf(), watched);

    // The folder stops being watched (its files stay on disk): the installed file takes over.
    QCoro::waitFor(state->library().removeWatchedFolder(onlyFolderId(*state)));
    EXPECT_EQ(fileOf(), installed);
    EXPECT_EQ(state->library().activationState(*family(*state, kFixture)), LibraryState::ActivationState::system);

    // And the other way: watched again, then uninstalled (the file stays on disk, unlisted).
    QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
    EXPECT_EQ(fileOf(), installed);
    fixture.sandbox.setFontFolders({ fixture.systemFonts });
    QCoro::waitFor(state->library().refreshRegisteredFonts());
    EXPECT_EQ(fileOf(), watched);
    EXPECT_EQ(state->store()->loadAll(), state->library().allRecords());
}

TEST(LibraryStateActions, aResyncWhileTheIndexIsBuiltIsDropped)
{
    ActionsFixture fixture;
    StateBuilder builder;
    const std::unique_ptr<AppState> built
        = builder.withScheduler(&fixture.scheduler).withSettings(&fixture.settings).build();
    AppState& state = *built;
    QCoro::Task<> loading = state.library().load();
    ASSERT_TRUE(state.library().isIndexing());
    EXPECT_TRUE(state.library().refreshRegisteredFonts().isReady());
    QCoro::waitFor(std::move(loading));
}

TEST(LibraryStateActions, aFontCopiedIntoAWatchedFolderShowsUpWithoutARestart)
{
    ActionsFixture fixture;
    const QString folder = FolderLibrary::normalizedPath(
        fixture.sandbox.copyFixtures(QStringLiteral("Live"), { QStringLiteral("plain-regular.ttf") }));
    auto state = fixture.loaded();
    QCoro::waitFor(state->library().addWatchedFolder({ folder }));
    ASSERT_EQ(family(*state, kFixture)->faces.size(), 1);

    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), folder + QStringLiteral("/bold.ttf")));
    // The folder's events, its rescan and the registry's notification, on virtual time.
    const bool shown = QTest::qWaitFor(
        [&] {
            fixture.scheduler.advance(250ms);
            const std::optional<FontFamily> live = family(*state, kFixture);
            return live && live->faces.size() == 2;
        },
        kEventuallyMs);
    EXPECT_TRUE(shown);
}

TEST(BrowsingStepping, steppingWalksTheVisibleFamiliesAndWrapsAround)
{
    ActionsFixture fixture;
    fixture.sandbox.setFontFolders({ fixture.systemFonts, fixture.watched });
    auto state = fixture.loaded();
    ASSERT_EQ(familyNames(*state), (QStringList { kFixed, kFixture, kGamma }));

    struct Case {
        std::optional<QString> selectedBefore; // nothing: leave the selection as the last step left it
        int delta;
        QString expected;
    };
    const Case cases[] = {
        { QString(), +1, kFixed }, // no selection: down goes to the first
        { std::nullopt, +1, kFixture }, { std::nullopt, +1, kGamma },
        { std::nullopt, +1, kFixed }, // wraps from the last to the first
        { std::nullopt, -1, kGamma }, // and from the first to the last
        { QString(), -1, kGamma }, // no selection: up goes to the last
        { QStringLiteral("Absent"), +1, kFixed }, // a family not in the list counts as no selection
    };
    QSignalSpy focusSpy(&state->browsing(), &Browsing::keyboardFocusChanged);
    qint64 step = 0;
    for (const Case& c : cases) {
        if (c.selectedBefore)
            state->browsing().setSelectedFamily(c.selectedBefore->isEmpty() ? std::nullopt : c.selectedBefore);
        state->stepping().step(c.delta);
        ++step;
        SCOPED_TRACE(c.expected.toStdString() + " at step " + std::to_string(step));
        EXPECT_EQ(state->browsing().selectedFamily(), c.expected);
        EXPECT_EQ(state->browsing().selectedFace(), family(*state, c.expected)->representative().postScriptName);
        EXPECT_EQ(state->browsing().keyboardFocus(), (Browsing::KeyboardFocus { c.expected, step }));
    }
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("GlyphoraFixed-Regular"));
    EXPECT_EQ(focusSpy.count(), step);

    // One family left: each step reaches it again and is still a new focus.
    Filters filters;
    filters.search = QStringLiteral("Probe");
    state->browsing().setFilters(filters);
    state->stepping().step(+1);
    state->stepping().step(+1);
    EXPECT_EQ(state->browsing().selectedFamily(), kGamma);
    EXPECT_EQ(focusSpy.count(), step + 2);

    // The duplicates view has no list to step.
    state->browsing().setSidebarSelection(SidebarSelection::duplicates());
    state->stepping().step(+1);
    EXPECT_EQ(state->browsing().selectedFamily(), kGamma);
    EXPECT_EQ(focusSpy.count(), step + 2);
}

// A watched folder that is a disk's mount point, the disk away when the program started, was taken for a
// folder emptied while it was closed: the fonts activated one by one lost their entries and links for good.
// And once the disk was mounted again nothing looked: its fonts stayed out of the library until the next
// start. Now the folder shows as away with its activations kept, whatever the directory the disk mounts on
// holds, and comes back within seconds of the mount.
TEST(LibraryStateActions, aWatchedDiskAwayAtStartKeepsItsActivationsAndReturnsWhenMounted_mendedTakenForEmptied)
{
    ActionsFixture fixture;
    const QString disk = FolderLibrary::normalizedPath(fixture.sandbox.path(QStringLiteral("Disque")));
    const QStringList fonts { QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf") };
    const QString regular = disk + QStringLiteral("/plain-regular.ttf");
    const auto savedActivations = [] {
        QFile saved(ActivationManager::stateFilePath());
        return saved.open(QIODevice::ReadOnly) ? ActivationManager::parseSavedPaths(saved.readAll()) : std::nullopt;
    };
    QString id;
    {
        SmallFileSystem mounted(disk, 4 * 1024 * 1024);
        GLYPHORA_SKIP_UNLESS_MOUNTED(mounted);
        fixture.sandbox.copyFixtures(QStringLiteral("Disque"), fonts);
        auto state = fixture.loaded();
        QCoro::waitFor(state->library().addWatchedFolder({ disk }));
        id = onlyFolderId(*state);
        ASSERT_TRUE(QCoro::waitFor(state->activation().activate({ regular })));
        ASSERT_TRUE(FontListing::fcListFamilies().contains(kFixture));
    }
    // The directory the disk mounts on may hold files of its own: it is still not the disk emptied.
    QFile note(disk + QStringLiteral("/disque absent.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();

    auto state = fixture.loaded();
    EXPECT_TRUE(state->folderLibrary().isAway(id));
    EXPECT_EQ(state->activation().activePaths(), QSet<QString> { regular });
    EXPECT_EQ(savedActivations(), QSet<QString> { regular });
    EXPECT_TRUE(QFileInfo(UserFontRegistry::linkPath(regular)).isSymLink());
    EXPECT_FALSE(family(*state, kFixture));
    EXPECT_EQ(state->library().familyCount(id), 0);

    SmallFileSystem mounted(disk, 4 * 1024 * 1024);
    ASSERT_TRUE(mounted.mounted());
    fixture.sandbox.copyFixtures(QStringLiteral("Disque"), fonts);
    // The mount, the rescan and the registry's notification, on virtual time.
    const bool back = QTest::qWaitFor(
        [&] {
            fixture.scheduler.advance(250ms);
            const std::optional<FontFamily> returned = family(*state, kFixture);
            return returned && returned->faces.size() == 2;
        },
        kEventuallyMs);
    ASSERT_TRUE(back);
    EXPECT_FALSE(state->folderLibrary().isAway(id));
    EXPECT_EQ(state->library().familyCount(id), 1);
    EXPECT_EQ(state->activation().activePaths(), QSet<QString> { regular });
    EXPECT_TRUE(FontListing::fcListFamilies().contains(kFixture));
    QCoro::waitFor(state->activation().deactivate({ regular }));
}

namespace {

QCoro::Task<> activateThenMark(LibraryState& library, QList<FontFamily> families, bool& done)
{
    co_await library.setActive(std::move(families), true);
    done = true;
}

} // namespace

// An activation made its links, then waited for fontconfig's cache writer before the switch showed it: with
// another writer waiting on a cache (another program holding fontconfig's lock on it), the activation waited
// up to that writer's time limit. It shows as soon as its links are made; the caches follow.
TEST(LibraryStateActions, mendedAnActivationShowsAtOnceWhileACacheWriterWaits_itWaitedForTheWriter)
{
    ActionsFixture fixture;
    const QString face = CacheWriters::settledUserFace(QStringLiteral("measure-serif.ttf"));
    ASSERT_FALSE(face.isEmpty());
    auto state = fixture.loaded();
    QCoro::waitFor(state->library().addWatchedFolder({ fixture.watched }));
    const std::optional<FontFamily> watched = family(*state, kFixture);
    ASSERT_TRUE(watched);

    // A font rewritten in place has its folder's cache written anew by a writer that waits on it.
    ASSERT_TRUE(rewriteInPlace(face, bytesOf(Sandbox::fixture(QStringLiteral("measure-sans.ttf")))));
    CacheWriters::HeldCache held(CacheWriters::cacheFileOf(fixture.sandbox, QFileInfo(face).path()));
    ASSERT_TRUE(held.held());
    std::thread building([] { FontConfig::reinitialize(); });
    std::optional<qint64> writer;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (writer = CacheWriters::writerOf(QCoreApplication::applicationPid())).has_value(); },
        kEventuallyMs));

    bool done = false;
    QCoro::Task<> activating = activateThenMark(state->library(), { *watched }, done);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kEventuallyMs));
    EXPECT_TRUE(CacheWriters::isAlive(*writer)) << "the activation ended once the writer had ended";
    EXPECT_EQ(state->library().activationState(*watched), LibraryState::ActivationState::active);
    for (const QString& file : filesOf(*watched))
        EXPECT_TRUE(QFileInfo(UserFontRegistry::linkPath(file)).isSymLink()) << file.toStdString();

    // Once the cache is free, every program sees the activation and the rewritten font.
    held.release();
    building.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kEventuallyMs));
    EXPECT_TRUE(FontListing::fcListFamilies().contains(kFixture));
    EXPECT_TRUE(FontListing::fcListFamilies().contains(QStringLiteral("Probe Gamma")));
    fixture.settle();
}
