// The whole road with the real recognizer: a word drawn in a known face is read back and its face found
// among the library's. Tesseract is slow to start, so these are the only tests that run it.
#include "core/FontIndexer.h"
#include "platform/ImageFiles.h"
#include "platform/TesseractRecognizer.h"
#include "render/FaceRenderer.h"
#include "similarity/ImageIdentify.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// The word drawn in the face at that size, in `ink`, on `ground` with 60 pixels of margin left and right
// and 40 above and below, saved as a PNG file and read back as the sheet reads a chosen file.
QImage picture(
    Sandbox& sandbox, const QString& file, const QString& word, int pixelSize, QColor ink, QColor ground, QRect* inkBox)
{
    FaceRenderer renderer;
    FaceRenderer::Request request;
    request.face = FaceLocation { file, 0 };
    request.text = word;
    request.pixelSize = pixelSize;
    const FaceRenderer::Sample sample = renderer.render(request);
    if (sample.isNull() || sample.metrics.usedFallback)
        return {};
    QImage tinted = sample.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&tinted);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), ink);
    }
    QImage page(sample.image.width() + 120, sample.image.height() + 80, QImage::Format_ARGB32);
    page.fill(ground);
    {
        QPainter painter(&page);
        painter.drawImage(60, 40, tinted);
    }
    QRect box;
    for (int y = 0; y < tinted.height(); ++y)
        for (int x = 0; x < tinted.width(); ++x)
            if (qAlpha(tinted.pixel(x, y)) > 128)
                box |= QRect(60 + x, 40 + y, 1, 1);
    *inkBox = box;
    const QString path = sandbox.path(word + QStringLiteral(".png"));
    if (!page.save(path))
        return {};
    return ImageFiles::read(path).value_or(QImage());
}

} // namespace

TEST(TesseractIdentify, aWordDrawnInDejaVuSerifBoldIsReadAndItsFamilyRankedInTheTopThree)
{
    Sandbox sandbox({ QStringLiteral("/usr/share/fonts/truetype/dejavu"),
        QStringLiteral("/usr/share/fonts/truetype/liberation2") });
    FaceRenderer renderer;
    FaceRenderer::Request request;
    request.face = FaceLocation { QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"), 0 };
    request.text = QStringLiteral("Bonjour");
    request.pixelSize = 64;
    const FaceRenderer::Sample sample = renderer.render(request);
    ASSERT_FALSE(sample.isNull());
    ASSERT_FALSE(sample.metrics.usedFallback);
    QImage page(sample.image.width() + 120, sample.image.height() + 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.drawImage(60, 40, sample.image);
    }
    const QString path = sandbox.path(QStringLiteral("bonjour.png"));
    ASSERT_TRUE(page.save(path));
    const std::optional<QImage> image = ImageFiles::read(path);
    ASSERT_TRUE(image);

    const ImageIdentify::ReadResult read = ImageIdentify::read(*image, TesseractRecognizer::shared());
    ASSERT_TRUE(read.reading) << read.errorText.toStdString();
    EXPECT_EQ(read.reading->word, QStringLiteral("Bonjour"));
    EXPECT_EQ(ImageIdentify::Reading::label(read.reading->confidence()), QStringLiteral("Bonne confiance"));
    EXPECT_EQ(read.reading->allText, QStringLiteral("Bonjour"));

    QList<std::shared_ptr<const FontSource>> candidates;
    for (const FontRecord& record : FontIndexer::buildIndex())
        candidates.append(std::make_shared<const FontSource>(record));
    ASSERT_GE(candidates.size(), 10);
    const QList<ImageIdentify::Match> matches = ImageIdentify::match(*read.reading, candidates, 12);
    ASSERT_GE(matches.size(), 3);
    QStringList top;
    for (qsizetype i = 0; i < 3; ++i)
        top.append(matches.at(i).source->family());
    EXPECT_TRUE(top.contains(QStringLiteral("DejaVu Serif"))) << top.join(QStringLiteral(", ")).toStdString();
}

TEST(TesseractIdentify, theWholeWordIsReadAndCroppedOnTheGroundItsInkStandsOn)
{
    struct Case {
        const char* what;
        const char* file;
        QString word;
        int pixelSize;
        QColor ink;
        QColor ground;
    };
    // The engine took the monospaced i of "Studio" for a 1 and the word was read, and cropped, as "Stud";
    // lettering on a transparent ground read as black on black.
    const Case cases[] = {
        { "a monospaced i is a letter, not a 1", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
            QStringLiteral("Studio"), 96, Qt::black, Qt::white },
        { "black lettering on a transparent ground", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
            QStringLiteral("Bonjour"), 64, Qt::black, Qt::transparent },
        { "white lettering on a transparent ground", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
            QStringLiteral("Bonjour"), 64, Qt::white, Qt::transparent },
    };
    Sandbox sandbox;
    for (const Case& c : cases) {
        QRect inkBox;
        const QImage image
            = picture(sandbox, QString::fromLatin1(c.file), c.word, c.pixelSize, c.ink, c.ground, &inkBox);
        ASSERT_FALSE(image.isNull()) << c.what;
        const ImageIdentify::ReadResult read = ImageIdentify::read(image, TesseractRecognizer::shared());
        ASSERT_TRUE(read.reading) << c.what << ": " << read.errorText.toStdString();
        EXPECT_EQ(read.reading->word, c.word) << c.what;
        // The crop holds the whole word's ink and some ground around it.
        EXPECT_GT(read.reading->crop.width(), inkBox.width()) << c.what;
        EXPECT_GT(read.reading->crop.height(), inkBox.height()) << c.what;
    }
}
