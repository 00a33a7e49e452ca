// The inspector column as the main window holds it: the empty state, the face inspector following the
// selection, and the Google Fonts family inspector through its source.
#include "ui/inspector/InspectorView.h"

#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "platform/SystemColorScheme.h"
#include "ui/inspector/InspectorContent.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/RootView.h"
#include "ui/widgets/ContentUnavailableView.h"

#include "Eventually.h"
#include "InspectorFixture.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace inspector_test;

namespace {

class InspectorViewTest : public InspectorFixture {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(*state, settings, systemScheme, renderer);
        window->show();
        // Showing the window loads the library, whose end replaces the families: the faces are installed
        // once it has ended, or they would go whenever it ends during the test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !state->library().isIndexing(); }, kEventuallyMs));
        install({ { .family = QStringLiteral("Probe Sans") },
            { .family = QStringLiteral("Probe Sans"), .style = QStringLiteral("Bold"), .cssWeight = 700 } });
        QApplication::processEvents();
    }

    InspectorView& view() const { return *window->inspector(); }

    SystemColorScheme systemScheme;
    std::unique_ptr<MainWindow> window;
};

TEST_F(InspectorViewTest, mainWindowColumnShowsTheEmptyStateThenTheSelectedFace)
{
    ASSERT_NE(window->inspector(), nullptr);
    EXPECT_EQ(view().parentWidget(), window->rootView()->inspectorSlot());
    EXPECT_EQ(view().currentWidget(), view().emptyState());
    EXPECT_TRUE(view().emptyState()->isVisible());
    EXPECT_EQ(view().emptyState()->title(), QStringLiteral("Aucune sélection"));
    EXPECT_EQ(view().emptyState()->description(), QStringLiteral("Choisissez une police pour voir ses détails."));
    EXPECT_EQ(view().emptyState()->findChild<QLabel*>()->property("symbol").toString(), QStringLiteral("hand.tap"));

    // A family alone shows its representative face; a face of it then shows that face, in the same column.
    state->browsing().setSelectedFamily(QStringLiteral("Probe Sans"));
    ASSERT_NE(view().content(), nullptr);
    EXPECT_EQ(view().currentWidget(), view().content());
    EXPECT_EQ(view().content()->record().postScriptName, QStringLiteral("ProbeSans-Regular"));
    InspectorContent* content = view().content();
    state->browsing().setSelectedFace(QStringLiteral("ProbeSans-Bold"));
    EXPECT_EQ(view().content(), content);
    EXPECT_EQ(content->record().postScriptName, QStringLiteral("ProbeSans-Bold"));
    EXPECT_TRUE(content->isVisible());

    state->browsing().setSelectedFace(std::nullopt);
    state->browsing().setSelectedFamily(std::nullopt);
    EXPECT_EQ(view().currentWidget(), view().emptyState());

    // The toolbar's button hides and shows the whole column; hidden, it waits to be shown to follow.
    QTest::mouseClick(window->toolbar()->inspectorButton(), Qt::LeftButton);
    EXPECT_FALSE(view().isVisible());
    state->browsing().setSelectedFamily(QStringLiteral("Probe Sans"));
    EXPECT_EQ(view().currentWidget(), view().emptyState());
    QTest::mouseClick(window->toolbar()->inspectorButton(), Qt::LeftButton);
    EXPECT_TRUE(view().isVisible());
    EXPECT_EQ(view().currentWidget(), view().content());
    EXPECT_EQ(content->record().postScriptName, QStringLiteral("ProbeSans-Regular"));
}

TEST_F(InspectorViewTest, googleFamilyInspectorComesFromItsSource)
{
    QStringList catalogue { QStringLiteral("Roboto"), QStringLiteral("Inter") };
    QList<qsizetype> madeIndexes;
    const auto source = [&] {
        InspectorView::GoogleSource google;
        google.familyNames = [&] { return catalogue; };
        google.inspector = [&](qsizetype index, QWidget* parent) {
            madeIndexes.append(index);
            auto* inspector = new QLabel(catalogue.at(index), parent);
            inspector->setObjectName(catalogue.at(index));
            return inspector;
        };
        return google;
    };
    state->browsing().setSelectedFamily(QStringLiteral("Probe Sans"));
    state->browsing().setSidebarSelection(SidebarSelection::googleFonts());
    state->google().setGoogleSelectedFamily(QStringLiteral("Inter"));
    // Without a source, step 1 never matches.
    EXPECT_EQ(view().currentWidget(), view().content());

    view().setGoogleSource(source());
    EXPECT_EQ(view().currentWidget(), view().googlePage());
    ASSERT_NE(view().googleInspector(), nullptr);
    EXPECT_EQ(view().googleInspector()->objectName(), QStringLiteral("Inter"));
    EXPECT_TRUE(view().googleInspector()->isVisible());
    EXPECT_EQ(madeIndexes, (QList<qsizetype> { 1 }));

    // The same entry again changes nothing; a reloaded catalogue that moved the family makes it anew.
    view().refresh();
    EXPECT_EQ(madeIndexes.size(), 1);
    catalogue.prepend(QStringLiteral("Lato"));
    view().refresh();
    EXPECT_EQ(madeIndexes, (QList<qsizetype> { 1, 2 }));
    EXPECT_EQ(view().googleInspector()->objectName(), QStringLiteral("Inter"));

    // Leaving the pane returns to the library face; a family the catalogue lacks falls back too.
    state->browsing().setSidebarSelection(SidebarSelection::all());
    EXPECT_EQ(view().currentWidget(), view().content());
    EXPECT_EQ(view().googleInspector(), nullptr);
    state->browsing().setSidebarSelection(SidebarSelection::googleFonts());
    EXPECT_EQ(view().currentWidget(), view().googlePage());
    state->google().setGoogleSelectedFamily(QStringLiteral("Nowhere Sans"));
    EXPECT_EQ(view().currentWidget(), view().content());
    state->browsing().setSelectedFamily(std::nullopt);
    EXPECT_EQ(view().currentWidget(), view().emptyState());
}

// A glyph map left open while its file was removed, cut short or rewritten under another family name kept
// the old header and cells after the library and the column dropped the face. The map goes with the face;
// a file rewritten under the same family opens it again over the new version.
TEST_F(InspectorViewTest, anOpenGlyphMapClosesWhenTheColumnDropsItsFace_itShowedWhatWasGone)
{
    QList<QPointer<QDialog>> sheets;
    InspectorPanels panels;
    panels.glyphMap = [&](const FontRecord&, QWidget* parent) {
        sheets.append(new QDialog(parent));
        return sheets.last().data();
    };
    view().setPanels(std::move(panels));
    const QString file = QStringLiteral("/fonts/ProbeSans-Regular.otf");
    struct Case {
        const char* name;
        QList<library_test::Face> library; // what the library holds once the file changed
        bool faceShown; // the column still shows a face, and the map over it
    };
    const Case cases[] = {
        { "removed or cut short: the face leaves the library", { { .family = QStringLiteral("Other") } }, false },
        { "rewritten under another family name", { { .family = QStringLiteral("Probe Next"), .filePath = file } },
            false },
        { "rewritten in place", { { .family = QStringLiteral("Probe Sans"), .filePath = file, .fileSize = 9 } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install({ { .family = QStringLiteral("Probe Sans"), .filePath = file } });
        state->browsing().setSelectedFamily(QStringLiteral("Probe Sans"));
        ASSERT_NE(view().content(), nullptr);
        InspectorContent& content = *view().content();
        content.openGlyphMap();
        ASSERT_TRUE(content.showAllGlyphs());
        const QPointer<QDialog> opened = sheets.last();

        install(c.library);
        QApplication::processEvents();
        EXPECT_EQ(view().currentWidget() == view().content(), c.faceShown);
        EXPECT_EQ(content.showAllGlyphs(), c.faceShown);
        EXPECT_TRUE(!opened || !opened->isVisible());
        EXPECT_EQ(sheets.last() && sheets.last()->isVisible(), c.faceShown);
        content.closeGlyphMap();
    }
}

} // namespace
