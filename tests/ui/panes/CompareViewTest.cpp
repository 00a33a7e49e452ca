/*
 * Tests the compare pane. It shows an empty state until at least two faces in the browsing
 * comparison set are known to the library, and after that one card per face, in the set's order.
 * Each card is read back through its "postScriptName" property, and its parts are found by object
 * name, so the tests depend on those names. Preview text and size go from the browsing state to
 * every card's large and small samples. A card's remove button edits the comparison set, and the
 * cards then follow the set.
 */
#include "ui/panes/CompareView.h"
#include "app/Browsing.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/ContentUnavailableView.h"

#include "../browser/RowsFixture.h"
#include "Eventually.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

using namespace rows_test;

namespace {

// Lists the faces of the view's cards in on-screen order, taken from each card's "postScriptName"
// property, so the list can be compared with the comparison set directly.
QStringList cardNames(const CompareView& view)
{
    QStringList names;
    for (const QWidget* card : view.cards())
        names.append(card->property("postScriptName").toString());
    return names;
}

// Finds a card's sample label by object name; gives null when the card has no child of that name
// and type.
QueuedSampleLabel* sample(QWidget* card, const char* name)
{
    return card->findChild<QueuedSampleLabel*>(QLatin1String(name));
}

} // namespace

class CompareViewTest : public RowsFixture {
protected:
    // Installs five faces; the bold one has its style cleared so that the card's fallback for an
    // empty style can be checked.
    CompareViewTest()
    {
        FontRecord unnamedStyle = fixtureRecord(QStringLiteral("plain-bold.ttf"));
        unnamedStyle.style.clear();
        install({ fixtureRecord(QStringLiteral("plain-regular.ttf")), unnamedStyle,
            fixtureRecord(QStringLiteral("mono.ttf")), fixtureRecord(QStringLiteral("color.ttf")),
            fixtureRecord(QStringLiteral("fstype-restricted.ttf")) });
    }
};

TEST_F(CompareViewTest, fewerThanTwoKnownFacesShowTheEmptyState)
{
    struct Case {
        const char* name;
        QStringList set;
    };
    const Case cases[] = {
        { "an empty set", {} },
        { "one face", { "GlyphoraFixture-Regular" } },
        { "two names, one unknown to the library", { "GlyphoraFixture-Regular", "Gone-Regular" } },
    };
    // One view serves every case, so each setComparisonSet must bring the empty state back, not
    // just the first.
    CompareView view(state->browsing(), state->library(), renderer);
    view.resize(700, 500);
    view.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the third case the unknown name leaves one face the library knows, which still counts
        // as fewer than two.
        state->browsing().setComparisonSet(c.set);
        EXPECT_TRUE(view.showsEmptyState());
        EXPECT_TRUE(view.emptyState()->isVisible());
        EXPECT_EQ(view.emptyState()->title(), QStringLiteral("Comparaison vide"));
        EXPECT_EQ(view.emptyState()->description(),
            QStringLiteral(
                "Ajoutez au moins deux polices avec le bouton de comparaison qui apparaît au survol d'une ligne."));
        QStringList symbols;
        // Only a label carrying a "symbol" property counts, so the title and description labels
        // are skipped.
        for (const QLabel* label : view.emptyState()->findChildren<QLabel*>()) {
            if (label->property("symbol").isValid())
                symbols.append(label->property("symbol").toString());
        }
        EXPECT_EQ(symbols, (QStringList { "rectangle.split.2x1" }));
    }
}

TEST_F(CompareViewTest, showsUpToFourFacesInTheirOrderAndRemovesOne)
{
    CompareView view(state->browsing(), state->library(), renderer);
    view.resize(700, 900);
    view.show();
    const QStringList four
        = { "GlyphoraColour-Regular", "GlyphoraFixture-Bold", "GlyphoraFixed-Regular", "GlyphoraFixture-Regular" };
    for (const QString& name : four)
        state->browsing().toggleComparison(name);
    // With four faces in the set, the fifth toggle leaves it unchanged, and the cards still match
    // the four in toggle order.
    state->browsing().toggleComparison(QStringLiteral("GlyphoraRestricted-Regular")); // a fifth is refused by the state
    ASSERT_FALSE(view.showsEmptyState());
    EXPECT_EQ(cardNames(view), four);

    // Index 1 is the second face toggled, the bold face installed with an empty style.
    QWidget* bold = view.cards().at(1);
    EXPECT_EQ(bold->findChild<QLabel*>(QStringLiteral("family"))->text(), QStringLiteral("Glyphora Fixture"));
    EXPECT_EQ(bold->findChild<QLabel*>(QStringLiteral("style"))->text(), QStringLiteral("Regular"))
        << "an empty style shows Regular";

    // Every face on the same text, large at the sample size and small at 13.
    state->browsing().setPreviewText(QStringLiteral("Hamburgefonstiv"));
    state->browsing().setPreviewSize(48);
    for (QWidget* card : view.cards()) {
        EXPECT_EQ(sample(card, "largeSample")->text(), QStringLiteral("Hamburgefonstiv"));
        // The large sample follows the preview size set above; the small one keeps the view's
        // fixed size whatever the preview size is.
        EXPECT_EQ(sample(card, "largeSample")->pixelSize(), 48);
        EXPECT_EQ(sample(card, "smallSample")->text(), QStringLiteral("Hamburgefonstiv"));
        EXPECT_EQ(sample(card, "smallSample")->pixelSize(), CompareView::kSmallSampleSize);
        EXPECT_EQ(sample(card, "largeSample")->postScriptName(), card->property("postScriptName").toString());
    }
    // An empty text shows each face's family.
    state->browsing().setPreviewText(QString());
    EXPECT_EQ(sample(view.cards().at(2), "largeSample")->text(), QStringLiteral("Glyphora Fixed"));
    EXPECT_EQ(sample(view.cards().at(2), "smallSample")->text(), QStringLiteral("Glyphora Fixed"));

    // A long text wraps onto more lines rather than being cut.
    state->browsing().setPreviewText(
        QStringLiteral("Portez ce vieux whisky au juge blond qui fume sur son île intérieure"));
    QueuedSampleLabel* large = sample(view.cards().at(0), "largeSample");
    // Samples are rendered asynchronously, so the metrics are read only once the label reports a
    // sample, within kEventuallyMs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return large->hasSample(); }, kEventuallyMs));
    EXPECT_GT(large->sample()->metrics.lineCount, 1);
    EXPECT_FALSE(large->sample()->metrics.truncated);

    // The remove button takes out exactly its face.
    bold->findChild<QToolButton*>(QStringLiteral("removeButton"))->click();
    // Removing the bold card keeps the other three in their earlier relative order.
    EXPECT_EQ(state->browsing().comparisonSet(),
        (QStringList { "GlyphoraColour-Regular", "GlyphoraFixed-Regular", "GlyphoraFixture-Regular" }));
    EXPECT_EQ(cardNames(view), state->browsing().comparisonSet());
    // Card 0 is now the colour face; removing it leaves two faces, which is still enough to
    // compare.
    view.cards().at(0)->findChild<QToolButton*>(QStringLiteral("removeButton"))->click();
    EXPECT_FALSE(view.showsEmptyState());
    view.cards().at(0)->findChild<QToolButton*>(QStringLiteral("removeButton"))->click();
    EXPECT_TRUE(view.showsEmptyState()) << "one face left";
    QCoreApplication::processEvents();
}

TEST_F(CompareViewTest, theEmptyStateShowsItsWholeDescriptionAtEveryWidth)
{
    // The description was once cut to its first line ("Ajoutez au moins deux").
    CompareView view(state->browsing(), state->library(), renderer);
    view.show();
    QLabel* description = nullptr;
    // The description label is found by the start of its text; when several labels match, the last
    // one is used.
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Ajoutez au moins deux")))
            description = label;
    }
    ASSERT_NE(description, nullptr);
    // From a wide window down to about the narrowest the detail column gets.
    for (const int width : { 1100, 900, 600, 420, 300 }) {
        SCOPED_TRACE(width);
        view.resize(width, 500);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view.showsEmptyState());
        EXPECT_LE(description->width(), width);
        // A height below heightForWidth at the current width would clip the wrapped sentence.
        EXPECT_GE(description->height(), description->heightForWidth(description->width()));
        const int lineHeight = description->fontMetrics().lineSpacing();
        EXPECT_GE(description->height(), 2 * lineHeight) << "the sentence needs two lines or more at these widths";
    }
}
