#include "ui/widgets/ContentUnavailableView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QString kLongDescription = QStringLiteral(
    "Glyphora lit directement les fichiers de vos dossiers de polices, et non l'index, pour trouver les conflits de "
    "nom PostScript, les fichiers identiques et les versions qui se chevauchent.");

QLabel* descriptionLabel(const ContentUnavailableView& view)
{
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == view.description())
            return label;
    }
    return nullptr;
}

QLabel* titleLabel(const ContentUnavailableView& view)
{
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == view.title())
            return label;
    }
    return nullptr;
}

// The description wraps in full, centred, whatever the pane's width: a wide pane keeps it at its reading
// width, a narrow column (the inspector's) narrows it rather than cutting or overflowing it.
TEST(ContentUnavailableView, descriptionWrapsWholeAndCentredAtEveryWidth)
{
    for (const int width : { 900, 420, 300 }) {
        SCOPED_TRACE(width);
        ContentUnavailableView view(QStringLiteral("hand.tap"), QStringLiteral("Aucune sélection"));
        view.setDescription(QStringLiteral("Ajoutez au moins deux polices avec le bouton de comparaison qui "
                                           "apparaît au survol d'une ligne, puis revenez ici pour les comparer."));
        view.resize(width, 500);
        view.show();
        QApplication::processEvents();
        QLabel* label = descriptionLabel(view);
        ASSERT_TRUE(label);
        EXPECT_LE(label->width(), std::min(width, int(ContentUnavailableView::kDescriptionWidth)));
        EXPECT_GE(label->geometry().left(), 0);
        EXPECT_LE(label->geometry().right(), width);
        EXPECT_LE(std::abs(label->geometry().center().x() - view.rect().center().x()), 1);
        EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
        EXPECT_GE(label->height(), 2 * label->fontMetrics().height());
    }
}

// "Réessayer" of the Adobe pane and "Lancer l'analyse" of the duplicates pane stood 200 to 300 px below
// their text: the description's height had been measured at the width of a pane not laid out yet. Here,
// as in those panes, the view is made inside its pane (at a child's first size), the pane joins a window
// already on screen, and the window lays it out.
TEST(ContentUnavailableView, actionsSitRightUnderTheDescriptionOnceThePaneHasItsFinalWidth)
{
    for (const int width : { 1000, 700, 320 }) {
        SCOPED_TRACE(width);
        QWidget window;
        auto* windowLayout = new QVBoxLayout(&window);
        window.resize(width, 900);
        window.show();
        QApplication::processEvents();

        auto* pane = new QWidget(&window);
        auto* stack = new QStackedLayout(pane);
        auto* view = new ContentUnavailableView(QStringLiteral("doc.on.doc"), QStringLiteral("Ménage"), pane);
        view->setDescription(kLongDescription);
        QPushButton* action = view->addAction(QStringLiteral("Lancer l'analyse"));
        stack->addWidget(view);
        windowLayout->addWidget(pane);
        pane->show();
        QApplication::processEvents();

        QLabel* description = descriptionLabel(*view);
        QLabel* title = titleLabel(*view);
        ASSERT_TRUE(description && title);
        EXPECT_EQ(description->height(), description->heightForWidth(description->width()));
        EXPECT_EQ(action->geometry().top() - description->geometry().bottom() - 1, ContentUnavailableView::kSpacing);
        EXPECT_EQ(description->geometry().top() - title->geometry().bottom() - 1, ContentUnavailableView::kSpacing);
        EXPECT_LE(std::abs(action->geometry().center().x() - view->rect().center().x()), 1);
        // One block, centred vertically: as much room above the symbol as below the button.
        QRect block;
        for (QWidget* child : view->findChildren<QWidget*>())
            block = block.united(child->geometry());
        EXPECT_LE(std::abs((block.top() - view->rect().top()) - (view->rect().bottom() - block.bottom())), 2);
    }
}

// An empty state whose description comes later (an error not known yet) starts with none, and the
// description takes its place in the block once it is set.
TEST(ContentUnavailableView, anEmptyDescriptionTakesNoRoomUntilItIsSet)
{
    ContentUnavailableView view(QStringLiteral("wifi.exclamationmark"), QStringLiteral("Catalogue indisponible"));
    QPushButton* action = view.addAction(QStringLiteral("Réessayer"));
    view.resize(600, 400);
    view.show();
    QApplication::processEvents();
    QLabel* title = titleLabel(view);
    ASSERT_TRUE(title);
    EXPECT_EQ(action->geometry().top() - title->geometry().bottom() - 1, ContentUnavailableView::kSpacing);

    view.setDescription(QStringLiteral("Google Fonts ne répond pas."));
    QApplication::processEvents();
    QLabel* description = descriptionLabel(view);
    ASSERT_TRUE(description);
    EXPECT_TRUE(description->isVisible());
    EXPECT_EQ(description->height(), description->heightForWidth(description->width()));
    EXPECT_EQ(action->geometry().top() - description->geometry().bottom() - 1, ContentUnavailableView::kSpacing);
}

// The view keeps its measured sizes between layout passes; each change of what it shows is measured
// again, so the view answers as one made with the change from the start would, at every width.
TEST(ContentUnavailableView, measuresAgainAfterEachChangeOfWhatItShows)
{
    struct Change {
        const char* name;
        std::function<void(ContentUnavailableView&)> apply;
    };
    const std::vector<Change> changes = {
        { "description", [](ContentUnavailableView& view) { view.setDescription(kLongDescription); } },
        { "no description", [](ContentUnavailableView& view) { view.setDescription(QString()); } },
        { "action", [](ContentUnavailableView& view) { view.addAction(QStringLiteral("Réessayer")); } },
        { "font",
            [](ContentUnavailableView& view) {
                QFont font = view.font();
                font.setPixelSize(25);
                view.setFont(font);
            } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new ContentUnavailableView(QStringLiteral("magnifyingglass"), QStringLiteral("Aucune police"));
        view->setDescription(QStringLiteral("Court."));
        layout->addWidget(view);
        window.resize(600, 500);
        window.show();
        QApplication::processEvents();
        const QSize before = view->sizeHint();
        view->minimumSizeHint();
        view->heightForWidth(300);

        ContentUnavailableView fresh(QStringLiteral("magnifyingglass"), QStringLiteral("Aucune police"));
        fresh.setDescription(QStringLiteral("Court."));
        change.apply(*view);
        change.apply(fresh);
        QApplication::processEvents();
        fresh.resize(600, 500);
        fresh.show();
        QApplication::processEvents();
        EXPECT_NE(view->sizeHint(), before);
        EXPECT_EQ(view->sizeHint(), fresh.sizeHint());
        EXPECT_EQ(view->minimumSizeHint(), fresh.minimumSizeHint());
        for (const int width : { 300, 600, 200 })
            EXPECT_EQ(view->heightForWidth(width), fresh.heightForWidth(width)) << width;
    }
}

} // namespace
