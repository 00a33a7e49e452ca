// The whole road with the real recognizer: a word drawn in a known face is read back and its face found
// among the library's. Tesseract is slow to start, so this is the one test that runs it.
#include "core/FontIndexer.h"
#include "platform/FaceRenderer.h"
#include "platform/ImageFiles.h"
#include "platform/TesseractRecognizer.h"
#include "similarity/ImageIdentify.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QPainter>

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
