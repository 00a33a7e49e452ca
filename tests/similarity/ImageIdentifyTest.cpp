// Reading a word from an image: the choice of the word, the crop, the ink map and its grids.
#include "similarity/ImageIdentify.h"

#include "FakeTextRecognizer.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <ostream>

// Readable failure messages for texts.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Black bars on white, spread over the whole picture: something with ink for any box that covers it.
QImage bars(int width, int height, int count, QColor ink = Qt::black, QColor ground = Qt::white)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter painter(&image);
    // The width is cut into 2 × count + 1 equal steps, with bars on the odd steps. For 400 wide
    // and 5 bars the step is 36 and bars start at 36, 108 and so on; the integer division leaves 4
    // spare pixels on the right. Bars cover the middle three fifths of the height.
    const int step = width / (2 * count + 1);
    for (int i = 0; i < count; ++i)
        painter.fillRect(QRect((2 * i + 1) * step, height / 5, step, height * 3 / 5), ink);
    return image;
}

// The whole picture, as a normalised box.
const QRectF kWhole(0, 0, 1, 1);

// The ink map of a picture given row by row as text: '#' full ink, '+' 0.6, '.' nothing.
struct Map {
    int width = 0;
    int height = 0;
    std::vector<float> values;
};

Map blankMap(int width, int height)
{
    // Values are stored row by row: pixel (x, y) sits at y * width + x.
    return Map { width, height, std::vector<float>(std::size_t(width) * height, 0.0f) };
}

void fill(Map& map, int x0, int y0, int x1, int y1, float value)
{
    // The ranges are half-open: x0 and y0 are filled, x1 and y1 are not.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            map.values[std::size_t(y) * map.width + x] = value;
}

} // namespace

TEST(ImageIdentifyRead, theLongestWordOfAtLeastThreeLettersIsChosen)
{
    struct Case {
        const char* what;
        QList<TextRecognizer::Line> lines;
        std::optional<QString> word;
        std::optional<ImageIdentify::IdentifyError> error;
    };
    // Each recognised line carries one box per word, so "Le 12 du 3" has four. Words shorter than
    // three letters and numbers are never chosen; an apostrophe splits "L'été"; and "Bonjour",
    // though longest, has no box and loses to "Nuit".
    const Case cases[] = {
        { "equal lengths keep the first",
            { FakeTextRecognizer::line(QStringLiteral("Hello World"), { kWhole, kWhole }) }, QStringLiteral("Hello"),
            std::nullopt },
        { "numbers and short words only",
            { FakeTextRecognizer::line(QStringLiteral("Le 12 du 3"), { kWhole, kWhole, kWhole, kWhole }) },
            std::nullopt, ImageIdentify::IdentifyError::noText },
        { "an apostrophe splits words", { FakeTextRecognizer::line(QStringLiteral("L'été"), { kWhole }) },
            QStringLiteral("été"), std::nullopt },
        { "a longer word on a later line wins",
            { FakeTextRecognizer::line(QStringLiteral("Les"), { kWhole }),
                FakeTextRecognizer::line(QStringLiteral("affiches"), { kWhole }) },
            QStringLiteral("affiches"), std::nullopt },
        { "a word without a box is passed over",
            { TextRecognizer::Line { QStringLiteral("Bonjour"), {} },
                FakeTextRecognizer::line(QStringLiteral("Nuit"), { kWhole }) },
            QStringLiteral("Nuit"), std::nullopt },
        { "no line at all", {}, std::nullopt, ImageIdentify::IdentifyError::noText },
    };
    // Bars spread over the whole picture put ink inside any box a case uses.
    const QImage image = bars(400, 100, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTextRecognizer recognizer;
        recognizer.setResult(FakeTextRecognizer::lines(c.lines));
        const ImageIdentify::ReadResult result = ImageIdentify::read(image, recognizer);
        ASSERT_EQ(result.reading.has_value(), c.word.has_value());
        EXPECT_EQ(result.error, c.error);
        if (c.word) {
            EXPECT_EQ(result.reading->word, *c.word);
        } else {
            // When no word is found, errorText is exactly the description of the error.
            EXPECT_EQ(result.errorText, ImageIdentify::errorDescription(*c.error));
        }
    }
}

TEST(ImageIdentifyRead, theCropTakesTheMarginsAndRefusesTinyWords)
{
    const QImage image = bars(1024, 1024, 40);
    FakeTextRecognizer recognizer;
    // With 4 % on each side the box spans pixels 500.3 … 510.6: 11 whole pixels wide, about 40 high.
    const QRectF narrow(500.6815 / 1024, 0.5, 9.537 / 1024, 0.0315);
    recognizer.setResult(FakeTextRecognizer::lines({ FakeTextRecognizer::line(QStringLiteral("Mot"), { narrow }) }));
    // The crop is padded by 4 % of the box width and 12 % of the box height on each side: 32.3
    // pixels high becomes about 40. At 11 pixels wide it is refused as unusable.
    const ImageIdentify::ReadResult tiny = ImageIdentify::read(image, recognizer);
    EXPECT_EQ(tiny.error, ImageIdentify::IdentifyError::unusable);
    EXPECT_EQ(
        tiny.errorText, QStringLiteral("Le texte détecté n'est pas assez net ou assez contrasté pour être comparé."));

    // A box at the bottom-left corner grows past the picture and is clipped to it.
    const QRectF corner(0.0, 0.0, 0.5, 0.5);
    recognizer.setResult(FakeTextRecognizer::lines({ FakeTextRecognizer::line(QStringLiteral("Mot"), { corner }) }));
    const ImageIdentify::ReadResult clipped = ImageIdentify::read(image, recognizer);
    ASSERT_TRUE(clipped.reading);
    EXPECT_NEAR(clipped.reading->crop.width(), 0.52 * 1024, 1.0);
    EXPECT_NEAR(clipped.reading->crop.height(), 0.56 * 1024, 1.0);

    // A uniform grey crop has no contrast.
    QImage grey(200, 50, QImage::Format_RGB32);
    grey.fill(QColor(120, 120, 120));
    recognizer.setResult(FakeTextRecognizer::lines({ FakeTextRecognizer::line(QStringLiteral("Gris"), { kWhole }) }));
    // A uniform grey gives no ink against ground, so it is unusable.
    EXPECT_EQ(ImageIdentify::read(grey, recognizer).error, ImageIdentify::IdentifyError::unusable);
}

TEST(ImageIdentifyRead, lightTextOnDarkReadsAsDarkTextOnLight)
{
    FakeTextRecognizer recognizer;
    recognizer.setResult(
        FakeTextRecognizer::lines({ FakeTextRecognizer::line(QStringLiteral("Bonjour"), { kWhole }) }));
    // The same bars, dark on light and then inverted, give identical shapes, so ink polarity is
    // normalised away; six bars give six letters.
    const ImageIdentify::ReadResult dark = ImageIdentify::read(bars(300, 60, 6), recognizer);
    const ImageIdentify::ReadResult light = ImageIdentify::read(bars(300, 60, 6, Qt::white, Qt::black), recognizer);
    ASSERT_TRUE(dark.reading && light.reading);
    EXPECT_EQ(dark.reading->shape.inkHeight, light.reading->shape.inkHeight);
    EXPECT_EQ(dark.reading->shape.word, light.reading->shape.word);
    EXPECT_EQ(dark.reading->shape.letters.size(), 6u);
    EXPECT_EQ(dark.reading->shape.letters, light.reading->shape.letters);
}

// Transparent pixels used to count as black, so black lettering exported on a transparent ground gave
// "Aucun texte détecté dans l'image." with the real recognizer and no contrast here.
TEST(ImageIdentifyRead, transparentPicturesAreReadOverTheGroundTheirInkStandsOn)
{
    FakeTextRecognizer recognizer;
    QImage recognised;
    // The handler keeps the image the recogniser receives, so it can be checked after each read.
    recognizer.handler = [&](const QImage& image) {
        recognised = image;
        return FakeTextRecognizer::lines({ FakeTextRecognizer::line(QStringLiteral("Bonjour"), { kWhole }) });
    };
    const ImageIdentify::ReadResult opaque = ImageIdentify::read(bars(300, 60, 6), recognizer);
    ASSERT_TRUE(opaque.reading);
    struct Case {
        const char* what;
        QColor ink;
        QRgb ground;
    };
    // Transparent pixels are flattened over white under black ink and over black under white ink,
    // so the result matches the opaque picture.
    const Case cases[] = {
        { "black bars on a transparent ground read as on white", Qt::black, qRgb(255, 255, 255) },
        { "white bars on a transparent ground read as on black", Qt::white, qRgb(0, 0, 0) },
    };
    for (const Case& c : cases) {
        const ImageIdentify::ReadResult transparent
            = ImageIdentify::read(bars(300, 60, 6, c.ink, Qt::transparent), recognizer);
        ASSERT_TRUE(transparent.reading) << c.what << ": " << transparent.errorText.toStdString();
        EXPECT_EQ(transparent.reading->shape.word, opaque.reading->shape.word) << c.what;
        EXPECT_EQ(transparent.reading->shape.letters, opaque.reading->shape.letters) << c.what;
        // The recognizer and the crop shown to the user see the flattened picture.
        EXPECT_FALSE(recognised.hasAlphaChannel()) << c.what;
        EXPECT_EQ(recognised.pixel(0, 0), c.ground) << c.what;
        EXPECT_FALSE(transparent.reading->crop.hasAlphaChannel()) << c.what;
        EXPECT_EQ(transparent.reading->crop.pixel(0, 0), c.ground) << c.what;
    }

    // The ink map of a crop handed over directly is made the same way.
    const std::optional<ImageIdentify::Shape> crop
        = ImageIdentify::capture(bars(300, 60, 6, Qt::black, Qt::transparent));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->word, opaque.reading->shape.word);
}

TEST(ImageIdentifyAnalyze, lettersComeFromTheColumnProfile)
{
    struct Case {
        const char* what;
        int bars;
        int barWidth;
        std::size_t letters;
    };
    // Bars sit at 2 + i × (width + 4), 4 columns apart. Up to 14 runs become letters, while 15
    // give none. A single run gives a word with no letters, and 1-column runs are ignored.
    const Case cases[] = {
        { "one run is a word without letters", 1, 40, 0 },
        { "two runs", 2, 6, 2 },
        { "fourteen runs", 14, 4, 14 },
        { "fifteen runs are too many", 15, 4, 0 },
        { "a one-column run is dropped", 3, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map map = blankMap(200, 60);
        for (int i = 0; i < c.bars; ++i)
            fill(map, 2 + i * (c.barWidth + 4), 2, 2 + i * (c.barWidth + 4) + c.barWidth, 58, 1.0f);
        const std::optional<ImageIdentify::Shape> shape
            = ImageIdentify::analyze(map.values.data(), map.width, map.height);
        ASSERT_TRUE(shape);
        // Ink runs from row 2 up to row 58, so it is 56 rows high.
        EXPECT_EQ(shape->inkHeight, 56);
        // The word grid has kRows × kWordColumns cells whatever the map size.
        EXPECT_EQ(shape->word.size(), std::size_t(ImageIdentify::kRows * ImageIdentify::kWordColumns));
        EXPECT_EQ(shape->letters.size(), c.letters);
    }
    // A 2-column run between others counts as a letter.
    Map map = blankMap(100, 60);
    fill(map, 2, 2, 12, 58, 1.0f);
    fill(map, 20, 2, 22, 58, 1.0f);
    fill(map, 30, 2, 40, 58, 1.0f);
    // The middle run is only 2 columns wide yet counts, so the 1-column runs above are the only
    // ones dropped.
    EXPECT_EQ(ImageIdentify::analyze(map.values.data(), map.width, map.height)->letters.size(), 3u);
}

TEST(ImageIdentifyAnalyze, theBlurAveragesTheCellsInsideTheGrid)
{
    // One pixel per cell: the ink box is 448 × 56 pixels; every value 0.6 except the top-left 1.0.
    Map map = blankMap(ImageIdentify::kWordColumns, ImageIdentify::kRows);
    fill(map, 0, 0, map.width, map.height, 0.6f);
    map.values[0] = 1.0f;
    const std::optional<ImageIdentify::Shape> shape = ImageIdentify::analyze(map.values.data(), map.width, map.height);
    ASSERT_TRUE(shape);
    const auto cell
        = [&](int row, int column) { return shape->word[std::size_t(row) * ImageIdentify::kWordColumns + column]; };
    // Each cell becomes the mean of its 3 × 3 neighbourhood, counting only cells inside the grid,
    // so a corner averages 4 cells and an edge 6.
    EXPECT_FLOAT_EQ(cell(0, 0), (1.0f + 3 * 0.6f) / 4); // a corner: 4 cells
    EXPECT_FLOAT_EQ(cell(0, 1), (1.0f + 5 * 0.6f) / 6); // an edge: 6 cells
    EXPECT_FLOAT_EQ(cell(1, 1), (1.0f + 8 * 0.6f) / 9); // inside: 9 cells
    // The far corner sees only 0.6 values.
    EXPECT_FLOAT_EQ(cell(55, 447), 0.6f);

    // Too little ink: a box under 4 pixels in either direction.
    Map thin = blankMap(50, 50);
    // The ink spans rows 10 to 12, only 3 pixels high, so no shape is made.
    fill(thin, 10, 10, 40, 13, 1.0f);
    EXPECT_FALSE(ImageIdentify::analyze(thin.values.data(), thin.width, thin.height));
}

TEST(ImageIdentifyReading, confidenceFollowsTheCharacterCount)
{
    struct Case {
        QString word;
        ImageIdentify::Reading::Confidence confidence;
        QString label;
    };
    const Case cases[] = {
        { QStringLiteral("Le"), ImageIdentify::Reading::Confidence::tooShort,
            QStringLiteral("Mot trop court pour conclure") },
        { QStringLiteral("Dune"), ImageIdentify::Reading::Confidence::low, QStringLiteral("Confiance faible") },
        { QStringLiteral("Forêt"), ImageIdentify::Reading::Confidence::medium, QStringLiteral("Confiance moyenne") },
        // "e" and a combining acute accent are one character.
        { QStringLiteral("Fore\u0301ts"), ImageIdentify::Reading::Confidence::medium,
            QStringLiteral("Confiance moyenne") },
        { QStringLiteral("Bonjour"), ImageIdentify::Reading::Confidence::good, QStringLiteral("Bonne confiance") },
    };
    for (const Case& c : cases) {
        ImageIdentify::Reading reading;
        reading.word = c.word;
        EXPECT_EQ(reading.confidence(), c.confidence) << c.word.toStdString();
        EXPECT_EQ(ImageIdentify::Reading::label(reading.confidence()), c.label);
    }
}

TEST(ImageIdentifyReading, wordsAreRunsOfAlphabeticCharacters)
{
    // Devanagari vowel signs are Alphabetic without being letters; digits and punctuation split words.
    const QString line = QStringLiteral("nous-mêmes 42 \u0915\u093F\u0924\u093E\u092C l'art");
    QStringList found;
    for (const ImageIdentify::Word& word : ImageIdentify::words(line))
        found.append(line.mid(word.start, word.length) + QLatin1Char('/') + QString::number(word.characters));
    EXPECT_EQ(found,
        (QStringList { QStringLiteral("nous/4"), QStringLiteral("mêmes/5"),
            QStringLiteral("\u0915\u093F\u0924\u093E\u092C/3"), QStringLiteral("l/1"), QStringLiteral("art/3") }));
}
