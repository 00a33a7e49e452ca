/*
 * Checks the symbol lookup. Each name in the list must be known, have theme names, have a bundled
 * fallback file that exists, and give a non-null icon and a 16-pixel pixmap. The filled split and
 * the box and radio states have no theme names but still draw from bundled images. An unknown name
 * is not known and gives a null icon. A second test checks that a tint colours every fully opaque
 * pixel, and that setSymbol records the name on the widget.
 */
#include "ui/widgets/Symbols.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>

namespace {

TEST(Symbols, everySymbolDrawsThroughTheThemeOrItsBundledImage)
{
    // Every name listed here must pass all five checks, so a name added to the list needs both
    // theme names and a bundled file.
    const QStringList used = { "checkmark", "checkmark.circle.fill", "doc.on.doc", "exclamationmark.triangle.fill",
        "text.badge.plus", "textformat", "arrow.up.and.down.text.horizontal", "exclamationmark.triangle", "list.bullet",
        "magnifyingglass", "moon", "rectangle.split.1x2", "shuffle", "shuffle.circle.fill", "sidebar.right",
        "square.grid.2x2", "sun.max", "text.viewfinder", "textformat.size.larger", "textformat.size.smaller",
        "xmark.circle.fill", "chevron.right", "rectangle.split.2x1", "star", "star.fill", "xmark", "checkmark.seal",
        "hand.tap", "square.grid.3x3", "globe", "line.3.horizontal.decrease.circle" };
    for (const QString& symbol : used) {
        SCOPED_TRACE(symbol.toStdString());
        EXPECT_TRUE(Symbols::isKnown(symbol));
        EXPECT_FALSE(Symbols::themeNames(symbol).isEmpty());
        EXPECT_TRUE(QFile::exists(Symbols::fallbackPath(symbol)));
        EXPECT_FALSE(Symbols::icon(symbol).isNull());
        EXPECT_FALSE(Symbols::pixmap(symbol, 16).isNull());
    }
    // Drawn by its bundled image alone, so that it never looks like its outlined twin.
    const QString filled = QStringLiteral("rectangle.split.1x2.fill");
    EXPECT_TRUE(Symbols::isKnown(filled));
    // With no theme names, only the bundled image can draw it.
    EXPECT_TRUE(Symbols::themeNames(filled).isEmpty());
    EXPECT_FALSE(Symbols::pixmap(filled, 16).isNull());
    // QImage equality compares the pixels, so the filled image must differ from the outlined one
    // somewhere.
    EXPECT_NE(
        Symbols::pixmap(filled, 16).toImage(), Symbols::pixmap(QStringLiteral("rectangle.split.1x2"), 16).toImage());
    // The check boxes and radio rows: both states from the bundled images.
    for (const QString& box : { QStringLiteral("square"), QStringLiteral("checkmark.square.fill"),
             QStringLiteral("circle"), QStringLiteral("largecircle.fill.circle") }) {
        EXPECT_TRUE(Symbols::themeNames(box).isEmpty());
        EXPECT_FALSE(Symbols::pixmap(box, 16).isNull());
    }
    EXPECT_FALSE(Symbols::isKnown(QStringLiteral("no.such.symbol")));
    // An unknown name gives a null icon, so a caller can test isNull rather than draw nothing.
    EXPECT_TRUE(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
}

TEST(Symbols, tintColoursEveryDrawnPixel)
{
    const QColor green(52, 199, 89);
    const QImage image = Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 32, green).toImage();
    ASSERT_FALSE(image.isNull());
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only fully opaque pixels are compared; edge pixels drawn with partial alpha are left
            // out.
            if (pixel.alpha() < 255)
                continue;
            ++drawn;
            EXPECT_EQ(pixel.rgb(), green.rgb());
        }
    }
    // Requiring more than 50 opaque pixels stops a nearly empty image from passing the loop with
    // nothing checked.
    EXPECT_GT(drawn, 50);

    QLabel label;
    Symbols::setSymbol(&label, QStringLiteral("checkmark"), 12, green);
    // setSymbol records the name in the label's "symbol" property, the same property the other
    // tests read.
    EXPECT_EQ(label.property("symbol").toString(), QStringLiteral("checkmark"));
}

} // namespace
