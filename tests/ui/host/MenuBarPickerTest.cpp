// The tray icon's picker: which families it lists, and a click that applies one to the host in front.
#include "ui/host/MenuBarPicker.h"
#include "app/UserLists.h"

#include "HostFixture.h"

#include "core/FontIndexStore.h"
#include "ui/panes/QueuedSampleLabel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace host_test;

namespace {

// One Regular face per family, its PostScript name being the family without spaces: "Open Sans"
// gives "OpenSans-Regular".
FontFamily fontFamily(const QString& name)
{
    FontRecord face;
    face.family = name;
    face.postScriptName = QString(name).remove(QLatin1Char(' ')) + QStringLiteral("-Regular");
    face.style = QStringLiteral("Regular");
    return FontFamily { name, { face } };
}

// Keeps the order of the list, so comparing with an expected list checks the order as well as the
// names.
QStringList names(const QList<FontFamily>& families)
{
    QStringList result;
    for (const FontFamily& f : families)
        result.append(f.name);
    return result;
}

// Two-digit zero padding keeps text order equal to number order up to 99: numbered("Fav", 3) gives
// Fav01, Fav02, Fav03.
QStringList numbered(const QString& prefix, int count)
{
    QStringList result;
    for (int i = 1; i <= count; ++i)
        result.append(prefix + QString::number(i).rightJustified(2, QLatin1Char('0')));
    return result;
}

} // namespace

TEST(MenuBarPicker, showsFavouritesThenRecentsOrTheFamiliesASearchFinds)
{
    struct Case {
        const char* name;
        QStringList library;
        QString query;
        QStringList favorites;
        QStringList recents;
        QStringList shown;
    };
    const QStringList greek { "alpha", "beta", "Gamma", "Zeta" };
    // Favourites go in as a set, so their input order is irrelevant. In the first case "Zeta"
    // comes before "alpha" because capitals sort first by code point, and "beta" shows once
    // although it is also a recent. With twenty favourites the first twelve fill the list and
    // leave no place for the recent. "Fav00" would sort first but, absent from the library, takes
    // no place. A query ignores favourites: Sans 21 to 30 are favourites, yet the twelve shown are
    // the first twelve of the library.
    const Case cases[] = {
        { "favourites in code-point order, then recents, each once", greek, "", { "beta", "Zeta", "alpha" },
            { "Gamma", "beta" }, { "Zeta", "alpha", "beta", "Gamma" } },
        { "at most twelve favourites, no recent", numbered("Fav", 20) + QStringList { "Recent" }, "",
            numbered("Fav", 20), { "Recent" }, numbered("Fav", 12) },
        { "names that left the library neither show nor count", numbered("Fav", 13), "",
            numbered("Fav", 13) + QStringList { "Fav00" }, {}, numbered("Fav", 12) },
        { "a gone favourite makes room", { "Kept", "Recent" }, "", { "Gone", "Kept" }, { "Recent" },
            { "Kept", "Recent" } },
        { "nothing yet", greek, "", {}, {}, {} },
        { "search ignores accents", { "Arial", "Élévation" }, "elev", { "Arial" }, {}, { "Élévation" } },
        { "and case", { "Arial", "Élévation" }, "ÉLÉ", {}, {}, { "Élévation" } },
        { "twelve matches in library order", numbered("Sans ", 30), "sans", numbered("Sans ", 30).mid(20), {},
            numbered("Sans ", 12) },
        { "a space is a search", { "Open Sans", "Inter", "Noto Serif" }, " ", {}, {}, { "Open Sans", "Noto Serif" } },
        { "nothing found", greek, "xyz", greek, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<FontFamily> library;
        for (const QString& name : c.library)
            library.append(fontFamily(name));
        // Names absent from the case's library resolve to nullopt, which is how gone favourites
        // and recents are dropped.
        const auto lookup = [&](const QString& name) -> std::optional<FontFamily> {
            for (const FontFamily& f : library) {
                if (f.name == name)
                    return f;
            }
            return std::nullopt;
        };
        // shownFamilies is static, so the table runs without a picker or an application state.
        const QList<FontFamily> shown = MenuBarPicker::shownFamilies(
            c.query, library, QSet<QString>(c.favorites.cbegin(), c.favorites.cend()), c.recents, lookup);
        EXPECT_EQ(names(shown), c.shown);
    }
}

class MenuBarPickerTest : public HostFixture {
protected:
    MenuBarPickerTest()
    {
        // Beta is favourited before the picker exists, so its first list holds Beta alone: there
        // are no recents yet, and the other families are not favourites.
        install({ { .family = QStringLiteral("Alpha") }, { .family = QStringLiteral("Beta") },
            { .family = QStringLiteral("Élévation") } });
        state->userLists().toggleFavorite(QStringLiteral("Beta"));
        picker = std::make_unique<MenuBarPicker>(state->library(), state->userLists(), state->hostBridge(), renderer);
        picker->show();
    }

    // Reads each row's "family" property, so the names come from the rows actually built, in their
    // order.
    QStringList rowNames() const
    {
        QStringList result;
        for (QAbstractButton* row : picker->rows())
            result.append(row->property("family").toString());
        return result;
    }

    std::unique_ptr<MenuBarPicker> picker;
};

TEST_F(MenuBarPickerTest, listsTypesAndSaysWhenNothingMatches)
{
    EXPECT_EQ(picker->width(), MenuBarPicker::kWidth);
    EXPECT_EQ(picker->searchField()->placeholderText(), QStringLiteral("Chercher une police"));
    EXPECT_EQ(rowNames(), QStringList { "Beta" });
    QAbstractButton* beta = picker->rows().first();
    EXPECT_TRUE(beta->findChild<QLabel*>(QStringLiteral("star")));
    // The name is drawn in the family's own face.
    EXPECT_EQ(beta->findChild<QueuedSampleLabel*>()->postScriptName(), QStringLiteral("Beta-Regular"));
    EXPECT_EQ(beta->findChild<QueuedSampleLabel*>()->text(), QStringLiteral("Beta"));
    EXPECT_EQ(picker->statusLine()->text(), QStringLiteral("Aucune application compatible lancée."));

    // Typing capitals with accents still finds "Élévation"; its row has no star because it is not
    // a favourite.
    QTest::keyClicks(picker->searchField(), QStringLiteral("ÉLÉ"));
    EXPECT_EQ(rowNames(), QStringList { "Élévation" });
    EXPECT_FALSE(picker->rows().first()->findChild<QLabel*>(QStringLiteral("star")));
    picker->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(picker->emptyLine()->isVisible());
    EXPECT_FALSE(picker->list()->isVisible());
    EXPECT_EQ(picker->emptyLine()->text(), QStringLiteral("Aucune police ne correspond."));
    picker->searchField()->clear();
    // Unfavouriting Beta with the search empty leaves nothing to list, and the empty line switches
    // to the message for no favourite or recent.
    state->userLists().toggleFavorite(QStringLiteral("Beta"));
    EXPECT_EQ(picker->emptyLine()->text(), QStringLiteral("Aucun favori ni police récente."));
    EXPECT_TRUE(picker->emptyLine()->isVisible());
}

TEST_F(MenuBarPickerTest, aClickAppliesToTheHostInFrontAndReportsInTheFooter)
{
    // No host: the bridge's message; nothing counts as used.
    picker->rows().first()->click();
    // With no host running, the click leaves the recents untouched.
    EXPECT_EQ(
        picker->statusLine()->text(), QStringLiteral("Aucune application compatible n'est lancée (DaVinci Resolve)."));
    EXPECT_TRUE(state->userLists().recents().isEmpty());

    // "Application…" while the host works, then its answer.
    workspace.activate(FakeWorkspace::app(41, kPhotoshopID));
    // The search narrows the rows to Alpha, so the first row is the one applied; the blocked
    // runner holds the script so the working status can be read.
    picker->searchField()->setText(QStringLiteral("alp"));
    runner.block();
    picker->rows().first()->click();
    EXPECT_EQ(picker->statusLine()->text(), QStringLiteral("Application…"));
    runner.release();
    // A successful apply adds the family to the recents, so their filling marks the end of the
    // apply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->userLists().recents().isEmpty(); }, kEventuallyMs));
    EXPECT_EQ(state->userLists().recents(), QStringList { "Alpha" });
    EXPECT_EQ(picker->feedback(), QStringLiteral("Appliquée à 1 élément dans Photoshop"));
    EXPECT_EQ(picker->statusLine()->text(), *picker->feedback());
    // The script sent to the host carries the face's PostScript name.
    EXPECT_TRUE(runner.sources().last().contains(QLatin1String("Alpha-Regular")));
    // With the search emptied, the favourite first, then the recent family.
    picker->searchField()->clear();
    EXPECT_EQ(rowNames(), (QStringList { "Beta", "Alpha" }));
}

TEST_F(MenuBarPickerTest, theFooterNamesTheHostInFrontWhenNothingWasApplied)
{
    workspace.activate(FakeWorkspace::app(41, kPhotoshopID));
    // Rebuilt after Photoshop comes to the front, the footer invites a click in it.
    picker->rebuild();
    EXPECT_EQ(picker->statusLine()->text(), QStringLiteral("Cliquez pour appliquer dans Photoshop."));
    int quits = 0;
    int opens = 0;
    // The counters show that each button emits its own signal exactly once.
    QObject::connect(picker.get(), &MenuBarPicker::quitRequested, [&] { ++quits; });
    QObject::connect(picker.get(), &MenuBarPicker::openRequested, [&] { ++opens; });
    picker->openButton()->click();
    picker->quitButton()->click();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(picker->openButton()->text(), QStringLiteral("Ouvrir Glyphora"));
    EXPECT_EQ(picker->quitButton()->text(), QStringLiteral("Quitter"));
}
