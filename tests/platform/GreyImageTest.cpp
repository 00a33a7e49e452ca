/*
 * Checks GreyImage::flattened, which returns an opaque picture of the same size. A transparent or
 * translucent picture is drawn over white or black, whichever its ink stands out on. An opaque one
 * comes back as the very same image. Each case builds a 20 × 10 picture with patch, then reads one
 * ground pixel and one ink pixel back.
 */
#include "platform/GreyImage.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// A 20 × 10 picture on `ground` with a 10 × 4 patch of `ink` in its middle.
QImage patch(QColor ink, QColor ground, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(20, 10, format);
    image.fill(ground);
    QPainter painter(&image);
    // Source mode writes the ink's alpha as given instead of blending it onto the ground, so a
    // transparent or half-transparent patch stays that way.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(5, 3, 10, 4), ink);
    return image;
}

} // namespace

TEST(GreyImage, transparencyIsFlattenedOverTheGroundTheInkStandsOutOn)
{
    struct Case {
        const char* what;
        QImage image;
        QRgb ground; // the pixel at (0, 0) afterwards
        QRgb ink; // the pixel at (10, 5) afterwards
    };
    // Alpha 128 of 255 over white gives 255 × 127 / 255 = 127 per channel, the ink value expected
    // below; the half-red ground gives 255 red and 127 green and blue the same way.
    const QColor halfBlack(0, 0, 0, 128);
    const Case cases[] = {
        { "black lettering exported on a transparent ground reads on white", patch(Qt::black, Qt::transparent),
            qRgb(255, 255, 255), qRgb(0, 0, 0) },
        { "white lettering on a transparent ground reads on black", patch(Qt::white, Qt::transparent), qRgb(0, 0, 0),
            qRgb(255, 255, 255) },
        { "a premultiplied picture is read the same way",
            patch(Qt::black, Qt::transparent, QImage::Format_ARGB32_Premultiplied), qRgb(255, 255, 255),
            qRgb(0, 0, 0) },
        { "translucent ink is mixed with the ground", patch(halfBlack, Qt::transparent), qRgb(255, 255, 255),
            qRgb(127, 127, 127) },
        { "a coloured ground that is only half transparent keeps its colour over white",
            patch(Qt::black, QColor(255, 0, 0, 128)), qRgb(255, 127, 127), qRgb(0, 0, 0) },
        { "a picture showing nothing goes on white", patch(Qt::transparent, Qt::transparent), qRgb(255, 255, 255),
            qRgb(255, 255, 255) },
    };
    for (const Case& c : cases) {
        const QImage flat = GreyImage::flattened(c.image);
        ASSERT_FALSE(flat.isNull()) << c.what;
        // Flattening must drop the alpha channel, not just make every pixel opaque.
        EXPECT_FALSE(flat.hasAlphaChannel()) << c.what;
        EXPECT_EQ(flat.size(), c.image.size()) << c.what;
        EXPECT_EQ(flat.pixel(0, 0), c.ground) << c.what;
        // (10, 5) lies inside the patch, which spans x 5 to 14 and y 3 to 6.
        EXPECT_EQ(flat.pixel(10, 5), c.ink) << c.what;
    }
}

TEST(GreyImage, opaquePicturesComeBackAsTheyAre)
{
    const QImage opaque = patch(Qt::white, Qt::black, QImage::Format_RGB32);
    // Equal cache keys mean the same image data came back, not a redrawn copy with equal pixels.
    EXPECT_EQ(GreyImage::flattened(opaque).cacheKey(), opaque.cacheKey());
    // A format with an alpha channel whose pixels are all opaque is not redrawn either.
    const QImage solid = patch(Qt::white, Qt::black);
    EXPECT_EQ(GreyImage::flattened(solid).cacheKey(), solid.cacheKey());
    // A null picture stays null rather than becoming an empty opaque one.
    EXPECT_TRUE(GreyImage::flattened(QImage()).isNull());
}
