/*
 * Tests the tag menu, the suggestion filter of the inspector's tag editor, and the editor's add
 * and remove behaviour, all on the state of RowsFixture. A TagMenu over a list of families shows
 * one checkable action per tag, then a separator and a new-tag item. Its actions write to
 * userLists, and the new-tag item hands the families to prompts. InspectorTags suggests tags the
 * family lacks, filtered by the typed draft. The last test switches the application palette and
 * checks that the remove symbol is redrawn in the new colour.
 */
#include "app/Browsing.h"
#include "app/Prompts.h"
#include "app/UserLists.h"
#include "ui/inspector/InspectorTags.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/TagMenu.h"

#include "../browser/RowsFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>

#include <tuple>

using namespace rows_test;

namespace {

// The menu as lines: "[x] tag", "[ ] tag", "---", or an item's text.
QStringList lines(const QMenu& menu)
{
    QStringList result;
    // One line per action, in menu order, so the expected lists also fix the order of the tags.
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            result.append(QStringLiteral("---"));
        else if (action->isCheckable())
            result.append((action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + action->text());
        else
            result.append(action->text());
    }
    return result;
}

QStringList tagNames(int count)
{
    QStringList names;
    // Zero-padded to two digits ("tag 01" … "tag 13"), so the alphabetical order matches the
    // numeric one and tagNames(12) is the first twelve.
    for (int i = 1; i <= count; ++i)
        names.append(QStringLiteral("tag %1").arg(i, 2, 10, QLatin1Char('0')));
    return names;
}

} // namespace

TEST_F(RowsFixture, tagMenuTable)
{
    // After these two calls, F carries beta only and G carries both tags; H carries none.
    state->userLists().setTag(QStringLiteral("beta"), { QStringLiteral("F"), QStringLiteral("G") }, true);
    state->userLists().setTag(QStringLiteral("alpha"), { QStringLiteral("G") }, true);

    struct Case {
        const char* name;
        QStringList families;
        QStringList expected;
    };
    // A tag shows checked only when every family in the list carries it. An empty list has no
    // family lacking a tag, so every tag shows on. alpha is listed before beta although beta was
    // set first.
    const Case cases[] = {
        { "a family carrying the second tag only", { "F" }, { "[ ] alpha", "[x] beta", "---", "Nouveau tag…" } },
        { "a partly tagged list shows the tag off", { "F", "G" }, { "[ ] alpha", "[x] beta", "---", "Nouveau tag…" } },
        { "a family without tags", { "H" }, { "[ ] alpha", "[ ] beta", "---", "Nouveau tag…" } },
        { "an empty list shows every tag on", {}, { "[x] alpha", "[x] beta", "---", "Nouveau tag…" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagMenu menu(state->userLists(), state->prompts(), c.families);
        EXPECT_EQ(menu.title(), QStringLiteral("Tags"));
        EXPECT_EQ(lines(menu), c.expected);
    }

    // Choosing an item sets or clears the tag on every family of the list; the menu shows it next time.
    TagMenu menu(state->userLists(), state->prompts(), { QStringLiteral("F"), QStringLiteral("G") });
    // Action 0 is alpha, shown off because F lacks it, so triggering it sets alpha on both
    // families.
    menu.tagActions().at(0)->trigger();
    EXPECT_EQ(state->userLists().tags(QStringLiteral("F")), (QStringList { "alpha", "beta" }));
    EXPECT_EQ(state->userLists().tags(QStringLiteral("G")), (QStringList { "alpha", "beta" }));
    // The checks after each trigger read the menu only after rebuild.
    menu.rebuild();
    EXPECT_EQ(lines(menu), (QStringList { "[x] alpha", "[x] beta", "---", "Nouveau tag…" }));
    // Action 1 is beta, shown checked, so triggering it clears beta from both families.
    menu.tagActions().at(1)->trigger();
    EXPECT_TRUE(state->userLists().tags(QStringLiteral("F")) == QStringList { "alpha" });
    EXPECT_TRUE(state->userLists().tags(QStringLiteral("G")) == QStringList { "alpha" });

    menu.newTagAction()->trigger();
    // The new-tag item passes the menu's families to prompts, and tagPromptFamilies reads them
    // back.
    EXPECT_EQ(state->prompts().tagPromptFamilies(), (QStringList { "F", "G" }));
}

TEST_F(RowsFixture, tagMenuOfALibraryWithoutTagsOffersOnlyANewTag)
{
    TagMenu menu(state->userLists(), state->prompts(), { QStringLiteral("F") });
    // With no tags there is no separator either; the new-tag item stands alone.
    EXPECT_EQ(lines(menu), (QStringList { "Nouveau tag…" }));
    EXPECT_TRUE(menu.tagActions().isEmpty());
}

TEST(InspectorTagsSuggestions, suggestionTable)
{
    QList<UserLists::TagCount> all;
    // été and Étoile differ only by case and accents after the first letters, so they exercise the
    // folding.
    for (const QString& name : QStringList { "été", "Étoile", "hiver", "printemps" })
        all.append({ name, 1 });
    QList<UserLists::TagCount> many;
    // Thirteen tags, one more than the twelve shown.
    for (const QString& name : tagNames(13))
        many.append({ name, 1 });

    struct Case {
        const char* name;
        QList<UserLists::TagCount> all;
        QStringList own;
        QString draft;
        QStringList expected;
    };
    // suggestions drops the family's own tags, and shownSuggestions filters by the draft with case
    // and accents folded but spaces kept, caps the result at twelve and keeps the order. "ETE"
    // folds to "ete", which matches été but not Étoile ("etoile"). "et" matches both, while " et"
    // with its leading space matches neither.
    const Case cases[] = {
        { "an empty draft shows every other tag", all, { "hiver" }, "", { "été", "Étoile", "printemps" } },
        { "capitals without accents match lower case with accents", all, {}, "ETE", { "été" } },
        { "case and accents aside on both sides", all, {}, "et", { "été", "Étoile" } },
        { "the draft is used as typed, spaces included", all, {}, " et", {} },
        { "a draft matching nothing", all, {}, "automne", {} },
        { "a family that has every tag", all, { "été", "Étoile", "hiver", "printemps" }, "", {} },
        { "a library without tags", {}, {}, "", {} },
        { "thirteen matches show the first twelve", many, {}, "tag", tagNames(12) },
        { "thirteen tags and no draft show the first twelve", many, {}, "", tagNames(12) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InspectorTags::shownSuggestions(InspectorTags::suggestions(c.all, c.own), c.draft), c.expected);
    }
}

TEST_F(RowsFixture, tagEditorAddsRemovesAndSuggests)
{
    // Both tags sit on another family, so they exist in the library but are not on F, and F is
    // offered both.
    state->userLists().setTag(QStringLiteral("été"), { QStringLiteral("Other") }, true);
    state->userLists().setTag(QStringLiteral("hiver"), { QStringLiteral("Other") }, true);
    InspectorTags editor(state->userLists(), QStringLiteral("F"));
    editor.resize(300, 200);
    editor.show();
    EXPECT_EQ(editor.title(), QStringLiteral("TAGS"));
    EXPECT_EQ(editor.field()->placeholderText(), QStringLiteral("Ajouter un tag (Entrée)"));
    // A family without tags shows no chip row.
    EXPECT_FALSE(editor.chipRow()->isVisible()) << "no chip row for a family without tags";
    EXPECT_EQ(editor.suggestionNames(), (QStringList { "été", "hiver" }));

    // Typing narrows the suggestions; a click on one adds it and empties the field.
    QTest::keyClicks(editor.field(), QStringLiteral("ETE"));
    EXPECT_EQ(editor.suggestionNames(), (QStringList { "été" }));
    // A click adds the suggestion and empties the field.
    editor.suggestionButton(QStringLiteral("été"))->click();
    EXPECT_EQ(state->userLists().tags(QStringLiteral("F")), (QStringList { "été" }));
    EXPECT_EQ(editor.field()->text(), QString());
    EXPECT_EQ(editor.chipNames(), (QStringList { "été" }));
    EXPECT_TRUE(editor.chipRow()->isVisible());
    // With the field empty again, the suggestions are every tag F lacks, which is now only hiver.
    EXPECT_EQ(editor.suggestionNames(), (QStringList { "hiver" }));

    // Return adds the draft as typed, letter case kept.
    QTest::keyClicks(editor.field(), QStringLiteral("Automne"));
    // The suggestion row hides when no tag matches the draft.
    EXPECT_FALSE(editor.suggestionRow()->isVisible()) << "nothing matches";
    QTest::keyClick(editor.field(), Qt::Key_Return);
    // Return adds "Automne" exactly as typed, capital included.
    EXPECT_EQ(state->userLists().tags(QStringLiteral("F")), (QStringList { "Automne", "été" }));
    EXPECT_EQ(editor.field()->text(), QString());

    // Spaces only add nothing, and the field is emptied all the same.
    QTest::keyClicks(editor.field(), QStringLiteral("   "));
    // A draft of spaces adds no tag but is still cleared.
    QTest::keyClick(editor.field(), Qt::Key_Return);
    EXPECT_EQ(state->userLists().tags(QStringLiteral("F")), (QStringList { "Automne", "été" }));
    EXPECT_EQ(editor.field()->text(), QString());

    // Removing keeps the draft; the last tag gone takes the chip row, and a tag still in use elsewhere
    // comes back among the suggestions.
    QTest::keyClicks(editor.field(), QStringLiteral("h"));
    QAbstractButton* remove = editor.removeButton(QStringLiteral("Automne"));
    ASSERT_NE(remove, nullptr);
    // The remove button carries the hover help "Retirer ce tag" and the xmark symbol.
    EXPECT_EQ(HoverHelp::anchorOf(remove)->title(), QStringLiteral("Retirer ce tag"));
    EXPECT_EQ(remove->property("symbol").toString(), QStringLiteral("xmark"));
    remove->click();
    EXPECT_EQ(editor.field()->text(), QStringLiteral("h"));
    // Cleared so that the final suggestion check sees the full list rather than a filtered one.
    editor.field()->clear();
    editor.removeButton(QStringLiteral("été"))->click();
    EXPECT_TRUE(state->userLists().tags(QStringLiteral("F")).isEmpty());
    EXPECT_FALSE(editor.chipRow()->isVisible());
    EXPECT_EQ(editor.suggestionNames(), (QStringList { "été", "hiver" }));
    // Queued events run while the editor still exists.
    QCoreApplication::processEvents();
}

// After the appearance switched while the program ran, a tag's "×" kept the other appearance's colour:
// nearly white on the light chip, dark on the dark one.
TEST_F(RowsFixture, aTagsRemoveSymbolFollowsTheAppearance_mendedItKeptTheOldColour)
{
    // Puts the application palette back when the test leaves scope, including the early return of
    // a failed ASSERT, so later tests do not inherit these colours.
    struct RestoredPalette {
        QPalette saved = QApplication::palette();
        ~RestoredPalette() { QApplication::setPalette(saved); }
    } restore;
    // Builds a palette with one colour for the window, base and button roles and one for their
    // text roles.
    const auto scheme = [](const QColor& window, const QColor& text) {
        QPalette palette;
        for (const auto role : { QPalette::Window, QPalette::Base, QPalette::Button })
            palette.setColor(role, window);
        for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
            palette.setColor(role, text);
        return palette;
    };
    // The colour of the symbol's most opaque pixel.
    const auto ink = [](const QAbstractButton* button) {
        // The icon is rendered at the button's own icon size, as it would be drawn.
        const QImage image = button->icon().pixmap(button->iconSize()).toImage();
        QColor darkest;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Keeps the first pixel with the highest alpha; ties keep the earlier pixel.
                if (!darkest.isValid() || pixel.alpha() > darkest.alpha())
                    darkest = pixel;
            }
        }
        return darkest.rgb();
    };
    // The editor starts in light, and the loop goes to dark and then back to light, so each step
    // is a real change, including the return to the starting scheme.
    QApplication::setPalette(scheme(QColor(236, 236, 236), Qt::black));
    state->userLists().setTag(QStringLiteral("été"), { QStringLiteral("F") }, true);
    InspectorTags editor(state->userLists(), QStringLiteral("F"));
    editor.show();
    QCoreApplication::processEvents();
    for (const auto& [name, window, text] : { std::tuple { "dark", QColor(30, 30, 30), QColor(Qt::white) },
             std::tuple { "light", QColor(236, 236, 236), QColor(Qt::black) } }) {
        SCOPED_TRACE(name);
        QApplication::setPalette(scheme(window, text));
        // Lets the palette change reach the editor before its icon is read.
        QCoreApplication::processEvents();
        QAbstractButton* remove = editor.removeButton(QStringLiteral("été"));
        ASSERT_NE(remove, nullptr);
        // The symbol must match secondaryLabel of the palette now in force, not of the one the
        // editor was built under.
        EXPECT_EQ(ink(remove), Styles::secondaryLabel(QApplication::palette()).rgb());
    }
}
