// The Google family card and row: the action area's states in their priority order, the context menu,
// the preview in the family's own font or its stand-in, and the click that selects the family.
#include "ui/google/GoogleFontCard.h"

#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/Notices.h"
#include "google/GooglePreviewStore.h"
#include "render/SampleRenderQueue.h"
#include "ui/google/GoogleInspector.h"
#include "ui/google/GooglePreviewLabel.h"
#include "ui/widgets/ClampedText.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/ProminentButton.h"

#include "../adobe/AdobeUiFixture.h"
#include "GooglePaneFixture.h"

#include <QCoro/QCoroTask>

#include "ui/widgets/InstallProgressBar.h"
#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace google_ui_test;

namespace {

using CardAction = GoogleFontCard::Action;
using Command = GoogleFontCard::MenuCommand;

// Builds Google family cards over the pane fixture's state; every card made here shares one
// SampleRenderQueue fed by the fixture's renderer.
class GoogleFontCardTest : public GooglePaneFixture {
protected:
    // Makes a card sized to the height heightFor gives for the current preview size and form, grid
    // card or compact row, then shows it. The checks below read isVisible, which is false for any
    // child of a hidden widget.
    std::unique_ptr<GoogleFontCard> card(const GoogleFontFamily& family, bool compact = false)
    {
        auto result = std::make_unique<GoogleFontCard>(GoogleParts::of(*state), queue, compact);
        result->resize(320, GoogleFontCard::heightFor(state->browsing().previewSize(), compact));
        result->setFamily(family);
        result->show();
        return result;
    }

    // A member, so it outlives the cards built on it; the base fixture's renderer it takes is
    // constructed before this member.
    SampleRenderQueue queue { renderer };
};

TEST_F(GoogleFontCardTest, actionAreaShowsTheFirstStateThatHolds)
{
    const GoogleFontFamily family = make({ .family = QStringLiteral("Inter") });
    struct Case {
        const char* name;
        bool installing;
        bool installed;
        bool active; // its installed files
        bool inLibrary;
        bool error;
        CardAction action;
        // In these cases the reveal button shows only when the library holds the family and no
        // install runs.
        bool reveal;
    };
    // The expected action is the first of installing, installed, inactive, in library and install
    // whose condition holds, so each row checks one rung of that order.
    const Case cases[] = {
        { "an install shows its progress whatever else holds", true, true, true, true, true, CardAction::installing,
            false },
        { "installed, with the library's family", false, true, true, true, false, CardAction::installed, true },
        { "installed, the library not holding it yet", false, true, true, false, false, CardAction::installed, false },
        // Its files left in place by a removal the Trash refused: it said « Installée ».
        { "installed, its files deactivated", false, true, false, false, false, CardAction::inactive, false },
        { "installed, its files deactivated, the library holding a family of its name", false, true, false, true, false,
            CardAction::inactive, true },
        { "in the library: never Installer, even after an error", false, false, false, true, true,
            CardAction::inLibrary, true },
        { "Installer with the last error", false, false, false, false, true, CardAction::install, false },
        { "Installer", false, false, false, false, false, CardAction::install, false },
    };
    // Every case starts from an empty install folder and sets progress and errors afresh, so
    // nothing from the case before leaks into it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(GoogleFontsCatalog::installRoot()).removeRecursively();
        // markInstalled's second argument decides whether the installed files stay active or are
        // left deactivated.
        if (c.installed)
            markInstalled(family.family, c.active);
        state->google().refreshGoogleInstalled();
        // The library always holds one family, either this one or an unrelated one, so it is never
        // empty in these cases.
        installLibrary(c.inLibrary ? QStringList { family.family } : QStringList { QStringLiteral("Other") });
        state->google().setGoogleInstallProgress(
            c.installing ? GoogleFontsState::ProgressMap { { family.family, 0.5 } } : GoogleFontsState::ProgressMap {});
        state->google().setGoogleInstallErrors(c.error
                ? GoogleFontsState::ErrorMap { { family.family, QStringLiteral("Hors ligne.") } }
                : GoogleFontsState::ErrorMap {});
        // The action computed from state alone must match what both card forms show below.
        EXPECT_EQ(GoogleFontCard::action(state->google(), state->library(), family), c.action);

        for (const bool compact : { false, true }) {
            auto widget = card(family, compact);
            EXPECT_EQ(widget->shownAction(), c.action);
            EXPECT_EQ(widget->progressBar()->isVisible(), c.action == CardAction::installing);
            if (c.action == CardAction::installing) {
                // Progress shows on a 0 to 1000 scale: 0.5 becomes 500.
                EXPECT_EQ(widget->progressBar()->value(), 500);
            }
            EXPECT_EQ(widget->installedLabel()->isVisible(), c.action == CardAction::installed);
            EXPECT_EQ(widget->inactiveLabel()->isVisible(), c.action == CardAction::inactive);
            // The Installée badge sits outside the action area. Only the compact row shows it, and
            // only for installed files that are active, so the installing case with active files
            // shows it in the row too.
            EXPECT_EQ(widget->badgeTexts().contains(QStringLiteral("Installée")), compact && c.installed && c.active);
            EXPECT_EQ(widget->inLibraryLabel()->isVisible(), c.action == CardAction::inLibrary);
            EXPECT_EQ(widget->installButton()->isVisible(), c.action == CardAction::install);
            EXPECT_EQ(widget->errorText()->isVisible(), c.action == CardAction::install && c.error);
            if (widget->errorText()->isVisible()) {
                EXPECT_EQ(widget->errorText()->text(), QStringLiteral("Hors ligne."));
            }
            EXPECT_EQ(widget->revealButton()->isVisible(), c.reveal);
            // The removal and folder buttons belong to the inactive state alone.
            EXPECT_EQ(widget->removeButton()->isVisible(), c.action == CardAction::inactive);
            EXPECT_EQ(widget->folderButton()->isVisible(), c.action == CardAction::inactive);
        }
    }

    // The area follows the state: an install ending with an error brings Installer back with its text.
    state->google().setGoogleInstallProgress({});
    // Everything is cleared so the card starts on Installer with no error before the live changes
    // below.
    installLibrary({});
    QDir(GoogleFontsCatalog::installRoot()).removeRecursively();
    state->google().refreshGoogleInstalled();
    state->google().setGoogleInstallErrors({});
    auto widget = card(family);
    // Set after the card is shown, so the card follows state changes without being rebuilt; 0.25
    // shows as 250.
    state->google().setGoogleInstallProgress({ { family.family, 0.25 } });
    EXPECT_TRUE(widget->progressBar()->isVisible());
    EXPECT_EQ(widget->progressBar()->value(), 250);
    state->google().setGoogleInstallProgress({});
    // Clearing progress and then setting an error matches an install that ends in failure.
    state->google().setGoogleInstallErrors({ { family.family, QStringLiteral("Refusé.") } });
    EXPECT_TRUE(widget->installButton()->isVisible());
    EXPECT_EQ(widget->errorText()->text(), QStringLiteral("Refusé."));
}

// A family whose removal the Trash refused stays in the install folder, deactivated: its card, its row and its
// inspector said « Inactive » with nothing to act on, and only the card's context menu could take it away. Each now
// offers the menu's « Retirer » and its install folder beside that state, and they do what the menu's items do.
TEST_F(GoogleFontCardTest, anInactiveFamilyOffersTheMenusRemovalAndFolderBesideItsState_itOfferedNoWayOut)
{
    const GoogleFontFamily family = make({ .family = QStringLiteral("Inter") });
    // The folder the install uses; it is the path the folder buttons must reveal.
    const std::optional<QString> folder = GoogleFontsCatalog::familyFolder(family.family);
    ASSERT_TRUE(folder);
    QStringList revealed;
    GoogleParts parts = GoogleParts::of(*state);
    // Reveals are recorded rather than opening a file manager, so each click can be checked by the
    // path it gives.
    parts.revealInFileManager = [&revealed](const QString& path) { revealed.append(path); };
    // One grid card and one compact row share these parts, so both see the same state and the same
    // reveal hook.
    GoogleFontCard gridCard(parts, queue, false);
    GoogleFontCard row(parts, queue, true);
    for (GoogleFontCard* widget : { &gridCard, &row }) {
        widget->resize(320, GoogleFontCard::heightFor(state->browsing().previewSize(), widget->isCompact()));
        widget->setFamily(family);
        widget->show();
    }
    // The inspector takes the same parts and family, giving the third place checked.
    GoogleInspector inspector(parts, renderer, family);
    inspector.resize(300, 800);
    inspector.show();
    struct Place {
        const char* name;
        QAbstractButton* remove;
        QAbstractButton* folder;
        QString folderText; // on a card, the name of a button that shows its symbol
    };
    const QString menuFolderText = QStringLiteral("Afficher le dossier dans le gestionnaire de fichiers");
    const Place places[] = { { "card", gridCard.removeButton(), gridCard.folderButton(), menuFolderText },
        { "row", row.removeButton(), row.folderButton(), menuFolderText },
        { "inspector", inspector.removeButton(), inspector.folderButton(),
            QStringLiteral("Afficher dans le gestionnaire de fichiers") } };
    // Every place must show both buttons or hide both together.
    const auto expectOffered = [&](bool offered) {
        for (const Place& place : places) {
            SCOPED_TRACE(place.name);
            EXPECT_EQ(place.remove->isVisible(), offered);
            EXPECT_EQ(place.folder->isVisible(), offered);
        }
    };

    // Neither a family that is not installed nor one installed with active files offers the
    // buttons.
    expectOffered(false);
    markInstalled(family.family);
    expectOffered(false);
    // Deactivating the installed files leaves them in the install folder, which is the inactive
    // state; waitFor blocks until the coroutine ends.
    QCoro::waitFor(state->activation().deactivate(GoogleFontsCatalog::installedFontFiles(family.family)));
    ASSERT_EQ(GoogleFontCard::action(state->google(), state->library(), family), CardAction::inactive);
    expectOffered(true);
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        EXPECT_EQ(place.remove->text(), QStringLiteral("Retirer"));
        EXPECT_TRUE(place.remove->isEnabled());
        EXPECT_EQ(place.folder->text(), place.folderText);
        revealed.clear();
        // Each folder button reveals the family's install folder exactly once per click.
        QTest::mouseClick(place.folder, Qt::LeftButton);
        EXPECT_EQ(revealed, QStringList { *folder });
    }

    // Removed from the inspector as from the menu: the folder goes to the Trash, and the buttons with the state.
    QTest::mouseClick(inspector.removeButton(), Qt::LeftButton);
    // The removal runs asynchronously; the wait ends when the installed set drops the family, or
    // fails after kEventuallyMs.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !state->google().googleInstalledFamilies().contains(family.family); }, kEventuallyMs));
    EXPECT_FALSE(QFileInfo::exists(*folder));
    ASSERT_TRUE(state->notices().notice());
    EXPECT_EQ(
        state->notices().notice()->text, QStringLiteral("« Inter » retirée. Les fichiers sont dans la Corbeille."));
    // With the folder gone the card falls back to Installer, and the buttons hide with the
    // inactive state.
    EXPECT_EQ(gridCard.shownAction(), CardAction::install);
    expectOffered(false);
}

TEST_F(GoogleFontCardTest, menuOffersItsItemsInOrder)
{
    const GoogleFontFamily family = make({ .family = QStringLiteral("Two  Spaces") });
    const QStringList others { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") };
    struct Case {
        const char* name;
        QStringList compared;
        bool installed;
        bool installing;
        QList<GoogleFontCard::MenuItem> items;
    };
    // A MenuItem holds its command, its text and whether it is enabled; compareFull differs from
    // compare only in being disabled.
    const GoogleFontCard::MenuItem compare { Command::toggleCompare, QStringLiteral("Comparer"), true };
    const GoogleFontCard::MenuItem compareFull { Command::toggleCompare, QStringLiteral("Comparer"), false };
    const GoogleFontCard::MenuItem uncompare { Command::toggleCompare, QStringLiteral("Retirer de la comparaison"),
        true };
    const GoogleFontCard::MenuItem waterfall { Command::showWaterfall, QStringLiteral("Voir en cascade"), true };
    const GoogleFontCard::MenuItem separator { Command::separator, {}, true };
    const GoogleFontCard::MenuItem page { Command::openPage, QStringLiteral("Ouvrir la page Google Fonts"), true };
    const GoogleFontCard::MenuItem folder { Command::revealFolder,
        QStringLiteral("Afficher le dossier dans le gestionnaire de fichiers"), true };
    const GoogleFontCard::MenuItem remove { Command::remove, QStringLiteral("Retirer"), true };
    const GoogleFontCard::MenuItem removeLocked { Command::remove, QStringLiteral("Retirer"), false };
    // Four compared families other than this one disable Comparer; when this family is among them,
    // the item removes it instead. Once installed, the menu adds the folder item and, after a
    // second separator, Retirer.
    const Case cases[] = {
        { "not installed", {}, false, false, { compare, waterfall, separator, page } },
        { "four others compared", others, false, false, { compareFull, waterfall, separator, page } },
        { "one of the four compared", { "A", "B", family.family, "D" }, false, false,
            { uncompare, waterfall, separator, page } },
        { "installed", {}, true, false, { compare, waterfall, separator, page, folder, separator, remove } },
        // A removal racing the install's swap of the folder would trash a half-built folder.
        { "installed and installing again", {}, true, true,
            { compare, waterfall, separator, page, folder, separator, removeLocked } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the compare list, the install folder and the progress afresh before
        // asking menuItems.
        state->google().setGoogleCompare(c.compared);
        QDir(GoogleFontsCatalog::installRoot()).removeRecursively();
        if (c.installed)
            markInstalled(family.family);
        state->google().refreshGoogleInstalled();
        // Any progress entry for the family, here 0.1, disables Retirer while the family is
        // installed.
        state->google().setGoogleInstallProgress(
            c.installing ? GoogleFontsState::ProgressMap { { family.family, 0.1 } } : GoogleFontsState::ProgressMap {});
        EXPECT_EQ(GoogleFontCard::menuItems(state->google(), family), c.items);
    }
}

TEST_F(GoogleFontCardTest, menuItemsActOnTheFamilyTheyWereOpenedFor)
{
    OpenedPages pages;
    const GoogleFontFamily family = make({ .family = QStringLiteral("Open Sans") });
    auto widget = card(family);
    // Opens the card's menu at a point inside it and triggers the first non-separator action whose
    // data equals the command's integer value. The menu is closed before returning so it does not
    // stay open into the next call; with no match the test fails.
    const auto trigger = [&](Command command) {
        QMenu* menu = widget->popupMenu(widget->mapToGlobal(QPoint(10, 10)));
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->data().toInt() == static_cast<int>(command)) {
                action->trigger();
                menu->close();
                return;
            }
        }
        FAIL() << "no such item";
    };

    // Toggling compare on an empty list puts just this family in it.
    trigger(Command::toggleCompare);
    EXPECT_EQ(state->google().googleCompare(), QStringList { family.family });
    // The list mode is set first so the switch to waterfall can only come from the item.
    state->browsing().setViewMode(Browsing::ViewMode::list);
    trigger(Command::showWaterfall);
    EXPECT_EQ(state->google().googleSelectedFamily(), family.family);
    EXPECT_EQ(state->browsing().viewMode(), Browsing::ViewMode::waterfall);
    trigger(Command::openPage);
    // The specimen link carries the family name with its space written as a plus sign.
    EXPECT_EQ(pages.urls, QList<QUrl> { QUrl(QStringLiteral("https://fonts.google.com/specimen/Open+Sans")) });
}

TEST_F(GoogleFontCardTest, clickSelectsTheFamilyAndTheInfoLinesDescribeIt)
{
    const GoogleFontFamily family = make({ .family = QStringLiteral("Scribble"),
        .displayName = QStringLiteral("Scribble Pro"),
        .category = QStringLiteral("Handwriting"),
        .designers = { QStringLiteral("Ann Lee"), QStringLiteral("Bo") },
        .variants = { "100", "100i", "200", "200i", "300", "300i", "400", "400i", "500", "500i", "600", "600i", "700",
            "700i", "800", "800i", "900", "900i" },
        .isVariable = true });
    // Handwriting shows as Manuscrite, the 18 variants count as 18 styles, and only the first of
    // the two designers is named. rowInfo drops the designer.
    EXPECT_EQ(GoogleFontCard::cardInfo(family), QStringLiteral("Manuscrite · 18 styles · Ann Lee"));
    EXPECT_EQ(GoogleFontCard::rowInfo(family), QStringLiteral("Manuscrite · 18 styles"));
    GoogleFontFamily alone = family;
    alone.designers.clear();
    // With no designer the card's line ends after the style count.
    EXPECT_EQ(GoogleFontCard::cardInfo(alone), QStringLiteral("Manuscrite · 18 styles"));
    // One style is said in the singular ("1 styles" was shown).
    alone.variants = { "400" };
    EXPECT_EQ(GoogleFontCard::cardInfo(alone), QStringLiteral("Manuscrite · 1 style"));
    EXPECT_EQ(GoogleFontCard::rowInfo(alone), QStringLiteral("Manuscrite · 1 style"));

    markInstalled(family.family);
    auto row = card(family, true);
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Scribble Pro"));
    // The compact row shows the display name and both badges. The grid card built next for the
    // same installed family shows only Variable.
    EXPECT_EQ(row->badgeTexts(), (QStringList { "Variable", "Installée" }));
    auto widget = card(family);
    EXPECT_EQ(widget->badgeTexts(), QStringList { "Variable" });
    EXPECT_EQ(widget->infoText()->text(), QStringLiteral("Manuscrite · 18 styles · Ann Lee"));

    EXPECT_FALSE(widget->isSelected());
    // A click inside the card sets the shared selected family, so the row built for the same
    // family is selected too.
    QTest::mouseClick(widget.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(state->google().googleSelectedFamily(), family.family);
    EXPECT_TRUE(widget->isSelected());
    EXPECT_TRUE(row->isSelected());
}

TEST_F(GoogleFontCardTest, previewUsesThePreviewFontOrNamesTheFamilyAndSaysWhenItFailed)
{
    // Spaces around the preview text are trimmed before it shows, and a preview size of 50 gives a
    // 40 px sample, as sampleSize(50) does.
    state->browsing().setPreviewText(QStringLiteral("  Été  "));
    state->browsing().setPreviewSize(50);
    const GoogleFontFamily ready = make({ .family = QStringLiteral("Ready Sans") });
    const GoogleFontFamily failing = make({ .family = QStringLiteral("Failing Sans") });
    // Only the ready family is cached before its card exists.
    cacheSubset(ready.family);

    auto readyCard = card(ready);
    // The preview font arrives asynchronously, so its text and size are read only once it is in
    // use.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readyCard->preview()->inPreviewFont(); }, kEventuallyMs));
    EXPECT_EQ(readyCard->preview()->text(), QStringLiteral("Été"));
    EXPECT_DOUBLE_EQ(readyCard->preview()->pixelSize(), 40);
    EXPECT_FALSE(readyCard->showsPreviewFailure());
    // The rendered sample arrives after the font, so it is awaited on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readyCard->preview()->hasSample(); }, kEventuallyMs));

    // A failed preview kept its loading look until something else redrew the card: it says so at once.
    // The server holds its answer until the card has been seen loading, or a failure that came at once
    // would be shown before the card is.
    client->hold();
    // While the server holds its answer the card is still loading, so no failure shows yet.
    auto failingCard = card(failing);
    EXPECT_FALSE(failingCard->showsPreviewFailure()) << "loading";
    client->release();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state->google().googlePreviews().hasFailed(failing.family); }, kEventuallyMs));
    // On failure the card shows the family name at 30 px, out of the preview font, instead of the
    // sample text.
    EXPECT_TRUE(failingCard->showsPreviewFailure());
    EXPECT_FALSE(failingCard->preview()->inPreviewFont());
    EXPECT_EQ(failingCard->preview()->text(), failing.family);
    EXPECT_DOUBLE_EQ(failingCard->preview()->pixelSize(), 30);

    // It stayed failed for the session: once its wait is over, the card on screen asks again and shows the
    // preview the recovered server gives.
    cacheSubset(failing.family);
    // Advancing the fixture's scheduler by the first retry delay lets the store ask again, and the
    // card turns back to loading at once.
    scheduler.advance(GooglePreviewStore::kFirstRetry);
    EXPECT_FALSE(failingCard->showsPreviewFailure()) << "loading again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return failingCard->preview()->inPreviewFont(); }, kEventuallyMs));
    EXPECT_FALSE(failingCard->showsPreviewFailure());
    EXPECT_EQ(failingCard->preview()->text(), QStringLiteral("Été"));
}

TEST(GoogleFontCardGeometry, previewAreaFollowsTheSampleSize)
{
    // sampleSize maps a preview size of 10 to 13 and 50 to 40. Between those sizes the frame grows
    // from 70 to 76, and the card's height grows by the same 6, so only the preview frame depends
    // on the size.
    EXPECT_DOUBLE_EQ(GoogleFontCard::sampleSize(10), 13);
    EXPECT_DOUBLE_EQ(GoogleFontCard::sampleSize(50), 40);
    EXPECT_EQ(GoogleFontCard::previewFrameHeight(10, false), 70);
    EXPECT_EQ(GoogleFontCard::previewFrameHeight(50, false), 76);
    EXPECT_EQ(GoogleFontCard::heightFor(50, false) - GoogleFontCard::heightFor(10, false), 6);
}

} // namespace

namespace {

// An install used to run to its end whatever the server did; its card and the inspector now stop it.
TEST_F(GoogleFontCardTest, annulerBesideTheProgressAndInTheInspectorStopsTheInstall)
{
    const GoogleFontFamily family = make({ .family = QStringLiteral("Inter") });
    // The family has a file served for download, so only the cancel keeps the install from
    // completing.
    serveFamily(family.family, QStringLiteral("Inter-Regular.ttf"));
    // Runs once cancelling from the card and once from the inspector, each pass building a new
    // card and inspector.
    for (const bool fromInspector : { false, true }) {
        SCOPED_TRACE(fromInspector ? "from the inspector" : "from the card");
        auto widget = card(family);
        GoogleInspector inspector(GoogleParts::of(*state), renderer, family);
        inspector.resize(300, 800);
        inspector.show();
        // Before any install neither cancel button shows.
        EXPECT_FALSE(widget->cancelButton()->isVisible());
        EXPECT_FALSE(inspector.cancelButton()->isVisible());

        // Holding the server keeps the install in flight, so the cancel buttons can be seen and
        // clicked.
        client->hold();
        QCoro::Task<> install = state->google().installGoogleFamily(family);
        EXPECT_TRUE(widget->cancelButton()->isVisible());
        EXPECT_EQ(widget->cancelButton()->text(), QStringLiteral("Annuler"));
        EXPECT_TRUE(inspector.cancelButton()->isVisible());
        EXPECT_EQ(inspector.cancelButton()->text(), QStringLiteral("Annuler l'installation"));
        // While installing, the inspector swaps its install button for the cancel one.
        EXPECT_FALSE(inspector.installButton()->isVisible());
        QTest::mouseClick(
            fromInspector ? static_cast<QWidget*>(inspector.cancelButton()) : widget->cancelButton(), Qt::LeftButton);
        // The cancelled install task is awaited before the held requests are let go.
        QCoro::waitFor(std::move(install));
        // The preview requests the card and the inspector made were held too: they end before the views go.
        client->release();
        // Waiting for no request in flight keeps the held preview requests from ending after this
        // pass destroys the card and inspector.
        ASSERT_TRUE(QTest::qWaitFor([&] { return client->inFlight == 0; }, kEventuallyMs));

        // A cancelled install leaves nothing installed and no error beside Installer, only a
        // notice naming the family.
        EXPECT_FALSE(state->google().googleInstalledFamilies().contains(family.family));
        EXPECT_TRUE(widget->installButton()->isVisible());
        EXPECT_FALSE(widget->errorText()->isVisible());
        EXPECT_FALSE(widget->cancelButton()->isVisible());
        EXPECT_TRUE(inspector.installButton()->isVisible());
        EXPECT_FALSE(inspector.cancelButton()->isVisible());
        ASSERT_TRUE(state->notices().notice());
        EXPECT_EQ(state->notices().notice()->text, QStringLiteral("Installation de « Inter » annulée."));
    }
}

} // namespace
