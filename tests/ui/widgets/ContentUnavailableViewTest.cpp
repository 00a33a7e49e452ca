#include "ui/widgets/ContentUnavailableView.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

QLabel* descriptionLabel(const ContentUnavailableView& view)
{
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == view.description())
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

// An empty state whose description comes later (an error not known yet) starts with none.
TEST(ContentUnavailableView, anEmptyDescriptionTakesNoHeightUntilItIsSet)
{
    ContentUnavailableView view(QStringLiteral("wifi.exclamationmark"), QStringLiteral("Catalogue indisponible"));
    view.resize(600, 400);
    view.show();
    QApplication::processEvents();
    QLabel* label = nullptr;
    for (QLabel* candidate : view.findChildren<QLabel*>()) {
        if (candidate->wordWrap())
            label = candidate;
    }
    ASSERT_TRUE(label);
    EXPECT_EQ(label->maximumHeight(), 0);
    view.setDescription(QStringLiteral("Google Fonts ne répond pas."));
    EXPECT_GT(label->maximumHeight(), 0);
    EXPECT_EQ(label->maximumHeight(), label->heightForWidth(label->maximumWidth()));
}

} // namespace
