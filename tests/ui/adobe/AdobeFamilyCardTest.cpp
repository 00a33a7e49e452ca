/*
 * Tests the Adobe family card: its static rules for sample text and sizes, and a card built on a
 * fixture state whose library holds Minion with a regular and a bold face. Each fixture test sets
 * a family on the card, then reads its badges, count label, sample request and context menu. It
 * drives selection through select(), a menu action or raw mouse events, and checks the shared
 * browsing state afterwards.
 */
#include "ui/adobe/AdobeFamilyCard.h"
#include "app/Browsing.h"

#include "ui/panes/SampleLabel.h"
#include "ui/widgets/Badge.h"

#include "AdobeUiFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

using adobe_test::Entry;
using adobe_test::family;
using namespace adobe_ui_test;

namespace {

QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->text());
    return texts;
}

class AdobeFamilyCardTest : public AdobeUiFixture {
protected:
    AdobeFamilyCardTest()
    {
        install(library_test::records({ { QStringLiteral("Minion") },
            { QStringLiteral("Minion"), QStringLiteral("Minion-Bold"), QStringLiteral("Bold"), 700 } }));
        // Sized for the fixture's preview size, so the click test can aim 5 px inside the card's
        // bottom-right corner.
        card.resize(260, AdobeFamilyCard::heightFor(state->browsing().previewSize()));
    }

    // As a member, the card is built before the constructor body runs, so it exists before the
    // library records are installed.
    AdobeFamilyCard card { AdobeParts::of(*state), queue };
};

} // namespace

TEST(AdobeFamilyCardRules, sampleTextAndSizes)
{
    const QString name = QStringLiteral("Minion");
    // A blank text falls back to the family name; spaces, a tab and a non-breaking space around a
    // word are trimmed, but a text ending in a newline comes back unchanged.
    EXPECT_EQ(AdobeFamilyCard::sampleText(QStringLiteral("   "), name), name);
    EXPECT_EQ(AdobeFamilyCard::sampleText(QStringLiteral(" \tAbc\u00a0 "), name), QStringLiteral("Abc"));
    EXPECT_EQ(AdobeFamilyCard::sampleText(QStringLiteral("Abc\n"), name), QStringLiteral("Abc\n"));

    // These pairs pin the size rules at a small and a large preview size: 10 gives a 13 px font in
    // a 76 px area, and 60 gives a 48 px font in 91.2 px; the card's height must grow with the
    // size.
    EXPECT_EQ(AdobeFamilyCard::sampleFontSize(10), 13);
    EXPECT_EQ(AdobeFamilyCard::sampleAreaHeight(10), 76);
    EXPECT_EQ(AdobeFamilyCard::sampleFontSize(60), 48);
    EXPECT_DOUBLE_EQ(AdobeFamilyCard::sampleAreaHeight(60), 91.2);
    EXPECT_GT(AdobeFamilyCard::heightFor(60), AdobeFamilyCard::heightFor(10));
}

TEST_F(AdobeFamilyCardTest, activeFamilyInTheLibrarySelectsOnClick)
{
    // Six fonts, with the first two active and only the sixth carrying a page, so the badge shows
    // active, the count says six, and the page action must take its page from an entry other than
    // the first.
    card.setFamily(family(QStringLiteral("Minion"),
        { { QStringLiteral("1"), {}, true }, { QStringLiteral("2"), {}, true }, { QStringLiteral("3") },
            { QStringLiteral("4") }, { QStringLiteral("5") },
            { QStringLiteral("6"), {}, false, false, kMinionPage } }));
    EXPECT_TRUE(card.activeBadge()->isVisibleTo(&card));
    EXPECT_EQ(card.countLabel()->text(), QStringLiteral("6 polices"));
    // The rendered sample uses the library's regular face at the font size for the current preview
    // size, within the maximum line count.
    const std::optional<FaceRenderer::Request> request = card.sampleRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->postScriptName, QStringLiteral("Minion-Regular"));
    EXPECT_EQ(request->pixelSize, AdobeFamilyCard::sampleFontSize(state->browsing().previewSize()));
    EXPECT_LE(request->maxLines, AdobeFamilyCard::kMaximumLines);

    // select() records the family and its regular face in the browsing state and marks the card
    // selected; the menu then offers the page and the reveal actions.
    card.select();
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Minion"));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("Minion-Regular"));
    EXPECT_TRUE(card.isSelected());
    EXPECT_EQ(actionTexts(*card.makeContextMenu()),
        (QStringList { QStringLiteral("Ouvrir la page Adobe Fonts"), QStringLiteral("Voir dans Glyphora") }));
    // The first action is the page one; the test reads the address it opened from pages.urls.
    card.makeContextMenu()->actions().first()->trigger();
    EXPECT_EQ(pages.urls, QList<QUrl> { kMinionPage });
}

TEST_F(AdobeFamilyCardTest, inactiveFamilyShowsItsNameAndIgnoresClicks)
{
    // Preview size 40 is set before setFamily, so the plain sample's pixel size is 70% of
    // sampleFontSize(40), rounded.
    state->browsing().setPreviewSize(40);
    card.setFamily(family(QStringLiteral("Minion"), { { QStringLiteral("1") }, { QStringLiteral("2") } }));
    EXPECT_TRUE(card.inactiveBadge()->isVisibleTo(&card));
    EXPECT_EQ(card.inactiveBadge()->text(), QStringLiteral("Non active"));
    EXPECT_EQ(card.countLabel()->text(), QStringLiteral("2 polices"));
    // With no active font there is no rendered sample request; the family name is shown in the
    // plain label instead.
    EXPECT_FALSE(card.sampleRequest().has_value());
    EXPECT_TRUE(card.plainSample()->isVisibleTo(&card));
    EXPECT_EQ(card.plainSample()->text(), QStringLiteral("Minion"));
    EXPECT_EQ(card.plainSample()->font().pixelSize(), qRound(AdobeFamilyCard::sampleFontSize(40) * 0.7));
    card.select();
    // select() on an inactive family leaves the selection empty, and with no page and no library
    // family the menu has no action.
    EXPECT_FALSE(state->browsing().selectedFamily().has_value());
    EXPECT_TRUE(actionTexts(*card.makeContextMenu()).isEmpty());
}

// The card takes its clicks itself: a left click anywhere on it selects, a right one does not.
TEST_F(AdobeFamilyCardTest, aLeftClickOnTheCardSelectsItsLibraryFamily)
{
    card.setFamily(family(QStringLiteral("Minion"), { { QStringLiteral("1"), {}, true } }));
    // A point 5 px inside the bottom-right corner shows that a click anywhere on the card counts.
    const QPointF at(card.width() - 5, card.height() - 5);
    const auto click = [&](Qt::MouseButton button) {
        // Each click is a press carrying the button, then a release with no buttons held, both
        // delivered synchronously by sendEvent.
        QMouseEvent press(QEvent::MouseButtonPress, at, at, button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(&card, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&card, &release);
    };
    click(Qt::RightButton);
    EXPECT_FALSE(state->browsing().selectedFamily().has_value());
    click(Qt::LeftButton);
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Minion"));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("Minion-Regular"));
}
