/*
 * Checks the tag and smart-collection name prompts. Each prompt is opened only through the shared
 * prompts state and read back through tagPrompt() or smartPrompt(). Each test then checks what
 * accepting, cancelling or closing a prompt does to the user lists, the browsing state and the
 * prompt state. Every test starts from the populated sidebar library and builds LibraryPrompts
 * over three parts of that state, with a shown window as parent. After a dialog closes, events are
 * processed before the next round or check, because tagPrompt() is expected to return null only
 * after that.
 */
#include "ui/sidebar/LibraryPrompts.h"
#include "app/Browsing.h"
#include "app/Prompts.h"
#include "app/UserLists.h"

#include "ui/sidebar/NamePromptDialog.h"

#include "SidebarFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace sidebar_test;

namespace {

// Members are destroyed in reverse order: prompts first, then the window it was parented to, then
// the library whose state parts prompts was built over.
class LibraryPromptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh populated library per test, so the tag and smart-collection counts the tests
        // compare against always start from the fixture's values.
        library = SidebarLibrary::populated();
        window.show();
        // The window is shown before the prompts are built over it, and it is the parent of every
        // dialog they open.
        prompts = std::make_unique<LibraryPrompts>(state().prompts(), state().userLists(), state().browsing(), &window);
    }

    // Valid only after SetUp has made the library.
    AppState& state() const { return *library->state; }

    // The tags the user lists hold for one family, in the order they return them.
    QStringList tagsOf(const QString& family) const { return state().userLists().tags(family); }

    std::unique_ptr<SidebarLibrary> library;
    QWidget window;
    std::unique_ptr<LibraryPrompts> prompts;
};

// Before any families are set there is no dialog. With one family set, the dialog is shown and its
// message is that family's name.
TEST_F(LibraryPromptsTest, theNewTagPromptNamesItsOneFamilyAndAddsTheTag)
{
    EXPECT_EQ(prompts->tagPrompt(), nullptr);
    state().prompts().setTagPromptFamilies(QStringList { kDelta });
    NamePromptDialog* prompt = prompts->tagPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Nouveau tag"));
    EXPECT_EQ(prompt->message(), kDelta);
    EXPECT_EQ(prompt->field()->placeholderText(), QStringLiteral("Nom du tag"));
    EXPECT_EQ(prompt->acceptButton()->text(), QStringLiteral("Ajouter"));
    EXPECT_EQ(prompt->cancelButton()->text(), QStringLiteral("Annuler"));

    // Keys are typed into the field and then accepted: the tag is added, the families are cleared
    // back to nullopt, the prompts' text is empty, and the dialog pointer is null only once events
    // have run.
    QTest::keyClicks(prompt->field(), QStringLiteral("archive"));
    prompt->acceptButton()->click();
    EXPECT_EQ(tagsOf(kDelta), QStringList { "archive" });
    EXPECT_FALSE(state().prompts().tagPromptFamilies());
    EXPECT_EQ(prompts->text(), QString());
    QApplication::processEvents();
    EXPECT_EQ(prompts->tagPrompt(), nullptr);

    // Several families: no message, and the tag goes on each of them.
    state().prompts().setTagPromptFamilies(QStringList { kDelta, kEpsilon });
    ASSERT_NE(prompts->tagPrompt(), nullptr);
    EXPECT_FALSE(prompts->tagPrompt()->messageLabel()->isVisibleTo(prompts->tagPrompt()));
    EXPECT_EQ(prompts->tagPrompt()->text(), QString());
    QTest::keyClicks(prompts->tagPrompt()->field(), QStringLiteral("affiche"));
    prompts->tagPrompt()->acceptButton()->click();
    // The expected list puts the newer tag "affiche" before "archive", which was added first.
    EXPECT_EQ(tagsOf(kDelta), (QStringList { "affiche", "archive" }));
    EXPECT_EQ(tagsOf(kEpsilon), QStringList { "affiche" });
}

// Each round compares all tags against the list taken before the first round. An empty name and a
// blank one ("   ", so the name is judged after trimming) are accepted, and a real name is
// cancelled. None of the three adds a tag, and each round clears the prompt state.
TEST_F(LibraryPromptsTest, anEmptyTagNameAddsNothingAndClosesThePrompt)
{
    const QList<UserLists::TagCount> before = state().userLists().allTags();
    const struct {
        const char* typed;
        bool cancel;
    } cases[] = { { "", false }, { "   ", false }, { "brouillon", true } };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.typed);
        state().prompts().setTagPromptFamilies(QStringList { kDelta });
        NamePromptDialog* prompt = prompts->tagPrompt();
        ASSERT_NE(prompt, nullptr);
        QTest::keyClicks(prompt->field(), QString::fromUtf8(entry.typed));
        (entry.cancel ? prompt->cancelButton() : prompt->acceptButton())->click();
        EXPECT_EQ(state().userLists().allTags(), before);
        EXPECT_FALSE(state().prompts().tagPromptFamilies());
        EXPECT_EQ(prompts->text(), QString());
        // Lets the closed dialog go before the next round sets the families again and expects a
        // dialog.
        QApplication::processEvents();
    }
}

// The smart prompt's message is a fixed sentence followed by a summary of the current filters;
// with default filters that summary is "Aucun critère.".
TEST_F(LibraryPromptsTest, theSavePromptSummarisesTheFiltersAndEndsWithNoCriterionForDefaults)
{
    state().prompts().setSmartPromptVisible(true);
    NamePromptDialog* prompt = prompts->smartPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Enregistrer comme collection intelligente"));
    EXPECT_EQ(prompt->field()->placeholderText(), QStringLiteral("Nom"));
    EXPECT_EQ(prompt->acceptButton()->text(), QStringLiteral("Enregistrer"));
    EXPECT_EQ(prompt->message(),
        QStringLiteral("La collection garde ces critères et se met à jour quand votre bibliothèque change : "
                       "Aucun critère."));
    EXPECT_TRUE(prompt->message().endsWith(QStringLiteral("Aucun critère.")));

    // The message follows the filters while the prompt is shown.
    Filters monospace;
    monospace.onlyMonospace = true;
    // Filters changed while the dialog is shown rewrite its message in place; no reopening is
    // needed.
    state().browsing().setFilters(monospace);
    EXPECT_TRUE(prompt->message().endsWith(QStringLiteral(" : monospace.")));

    // Cancel saves nothing, and the prompt opens empty again.
    QTest::keyClicks(prompt->field(), QStringLiteral("Code"));
    prompt->cancelButton()->click();
    EXPECT_FALSE(state().prompts().smartPromptVisible());
    // The count stays at 1, the fixture's own smart collection, so cancelling saved nothing.
    EXPECT_EQ(state().userLists().smartCollections().size(), 1);
    QApplication::processEvents();
    state().prompts().setSmartPromptVisible(true);
    ASSERT_NE(prompts->smartPrompt(), nullptr);
    // The reopened dialog does not keep "Code" from the cancelled round.
    EXPECT_EQ(prompts->smartPrompt()->text(), QString());

    // The name is typed with spaces around it. smartId then finds it as "Code", so it was trimmed
    // before saving. The new collection becomes the sidebar selection, and the filters go back to
    // their defaults.
    QTest::keyClicks(prompts->smartPrompt()->field(), QStringLiteral("  Code  "));
    prompts->smartPrompt()->acceptButton()->click();
    EXPECT_FALSE(state().prompts().smartPromptVisible());
    const QString id = library->smartId(QStringLiteral("Code"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(state().browsing().sidebarSelection(), SidebarSelection::smart(id));
    EXPECT_EQ(state().browsing().filters(), Filters());
}

TEST_F(LibraryPromptsTest, anEmptySmartCollectionNameSavesNothing)
{
    state().prompts().setSmartPromptVisible(true);
    ASSERT_NE(prompts->smartPrompt(), nullptr);
    // Accepting with nothing typed hides the prompt and leaves the smart collections at the
    // fixture's one.
    prompts->smartPrompt()->acceptButton()->click();
    EXPECT_FALSE(state().prompts().smartPromptVisible());
    EXPECT_EQ(state().userLists().smartCollections().size(), 1);
}

// Both prompts are open, then closed only through the state. Each dialog must then be gone or
// hidden.
TEST_F(LibraryPromptsTest, promptsClosedFromElsewhereGoAway)
{
    state().prompts().setTagPromptFamilies(QStringList { kAlpha });
    state().prompts().setSmartPromptVisible(true);
    ASSERT_NE(prompts->tagPrompt(), nullptr);
    ASSERT_NE(prompts->smartPrompt(), nullptr);
    state().prompts().setTagPromptFamilies(std::nullopt);
    state().prompts().setSmartPromptVisible(false);
    EXPECT_FALSE(prompts->tagPrompt() && prompts->tagPrompt()->isVisible());
    EXPECT_FALSE(prompts->smartPrompt() && prompts->smartPrompt()->isVisible());
    // Alpha still has only its fixture tag "client", so closing from the state added nothing.
    EXPECT_EQ(tagsOf(kAlpha), QStringList { "client" });
}

} // namespace
