// The one prominent style: the accent under white text when it can be pressed, a neutral fill under the
// disabled text colour when it cannot, in both schemes and both sizes; and the panes' main actions use it.
#include "ui/widgets/ProminentButton.h"

#include "ui/shell/AppAppearance.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A pixel of the fill, in the padding before the text.
QColor fillDrawn(ProminentButton& button)
{
    button.resize(button.sizeHint());
    const QImage image = button.grab().toImage();
    return image.pixelColor(3, image.height() / 2);
}

// "Prendre la main sur la bibliothèque…" with no file to move looked the same disabled as enabled, and
// both looked like a disabled button (a pale accent).
TEST(ProminentButton, enabledIsTheAccentUnderWhiteAndDisabledIsNeutralInBothSchemes)
{
    for (const auto scheme : { AppAppearance::Scheme::light, AppAppearance::Scheme::dark }) {
        for (const auto size : { ProminentButton::Size::small, ProminentButton::Size::regular }) {
            SCOPED_TRACE(testing::Message() << "dark " << (scheme == AppAppearance::Scheme::dark) << ", regular "
                                            << (size == ProminentButton::Size::regular));
            const QPalette palette = AppAppearance::palette(scheme);
            ProminentButton button(QStringLiteral("Lancer l'analyse"), size);
            button.setPalette(palette);
            const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);

            const QColor enabled = fillDrawn(button);
            EXPECT_EQ(enabled.rgb(), accent.rgb());
            EXPECT_EQ(ProminentButton::textColour(palette, true), QColor(Qt::white));

            button.setEnabled(false);
            const QColor disabled = fillDrawn(button);
            EXPECT_LT(disabled.hsvSaturation(), 40) << disabled.name().toStdString();
            const QColor disabledText = ProminentButton::textColour(button.palette(), false);
            EXPECT_NE(disabledText, QColor(Qt::white));
            EXPECT_EQ(disabledText, palette.color(QPalette::Disabled, QPalette::ButtonText));
        }
    }
}

TEST(ProminentButton, theRegularSizeIsTallerAndASymbolWidensIt)
{
    ProminentButton small(QStringLiteral("Installer"));
    ProminentButton regular(QStringLiteral("Installer"), ProminentButton::Size::regular);
    EXPECT_EQ(small.sizeHint().height(), ProminentButton::kSmallHeight);
    EXPECT_EQ(regular.sizeHint().height(), ProminentButton::kRegularHeight);
    const int plain = regular.sizeHint().width();
    regular.setSymbol(QStringLiteral("arrow.right.doc.on.clipboard"));
    EXPECT_GT(regular.sizeHint().width(), plain);
    EXPECT_EQ(regular.property("symbol").toString(), QStringLiteral("arrow.right.doc.on.clipboard"));
}

} // namespace
