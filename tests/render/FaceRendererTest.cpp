#include "render/FaceRenderer.h"
#include "platform/MemoryRelease.h"

#include "FifoReads.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

FaceLocation fixture(const char* name, long index = 0)
{
    return { Sandbox::fixture(QString::fromLatin1(name)), index };
}

FaceRenderer::Request request(const FaceLocation& face, const QString& text, double size = 40)
{
    FaceRenderer::Request request;
    request.face = face;
    request.text = text;
    request.pixelSize = size;
    return request;
}

// Total coverage, so that a stroke a fraction of a pixel wider counts.
qint64 ink(const QImage& image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(row[x]);
    }
    return sum;
}

int inkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(row[x]) > 0 ? 1 : 0;
    }
    return count;
}

// Pixels whose colour is clearly not a grey: red, green and blue far apart.
int colouredPixels(const QImage& image, bool (*pick)(QRgb))
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(row[x]) == 255 && pick(row[x]) ? 1 : 0;
    }
    return count;
}

bool reddish(QRgb c)
{
    return qRed(c) > 150 && qBlue(c) < 80 && qGreen(c) < 80;
}
bool bluish(QRgb c)
{
    return qBlue(c) > 150 && qRed(c) < 80;
}
bool notGrey(QRgb c)
{
    return std::abs(qRed(c) - qGreen(c)) > 40 || std::abs(qGreen(c) - qBlue(c)) > 40;
}

} // namespace

TEST(FaceRenderer, fixtureFacesRenderInkInTheirOwnOutlines)
{
    struct Case {
        const char* file;
        long index;
    };
    const Case cases[] = {
        { "plain-regular.ttf", 0 },
        { "plain-bold.ttf", 0 },
        { "plain-italic.ttf", 0 },
        { "mono.ttf", 0 },
        { "collection.ttc", 1 },
        { "variable-named-instances.ttf", 0x30000 },
        { "french-cyrillic.ttf", 0 },
        { "ps-name-with-quote.ttf", 0 },
    };
    FaceRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const FaceRenderer::Sample sample = renderer.render(request(fixture(c.file, c.index), QStringLiteral("Illa")));
        ASSERT_FALSE(sample.isNull());
        EXPECT_FALSE(sample.metrics.usedFallback);
        EXPECT_EQ(sample.image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_GT(inkedPixels(sample.image), 100);
        EXPECT_EQ(qAlpha(sample.image.pixel(0, 0)), 0) << "transparent background";
    }
}

TEST(FaceRenderer, differentFacesGiveDifferentImages)
{
    FaceRenderer renderer;
    const QString text = QStringLiteral("IIl");
    const QImage regular = renderer.render(request(fixture("plain-regular.ttf"), text)).image;
    const QImage bold = renderer.render(request(fixture("plain-bold.ttf"), text)).image;
    const QImage italic = renderer.render(request(fixture("plain-italic.ttf"), text)).image;
    const QImage pairRegular = renderer.render(request(fixture("collection.ttc", 0), text)).image;
    const QImage pairBold = renderer.render(request(fixture("collection.ttc", 1), text)).image;
    EXPECT_NE(regular, bold);
    EXPECT_NE(regular, italic);
    EXPECT_NE(pairRegular, pairBold);
    EXPECT_EQ(regular, pairRegular) << "same outlines in another file draw the same";
}

TEST(FaceRenderer, colourLayersUseThePaletteWhateverTheTextColour)
{
    FaceRenderer renderer;
    FaceRenderer::Request colour = request(fixture("color.ttf"), QStringLiteral("A"), 60);
    colour.color = Qt::black;
    const QImage image = renderer.render(colour).image;
    EXPECT_GT(colouredPixels(image, reddish), 200);
    EXPECT_GT(colouredPixels(image, bluish), 200);

    // A glyph without layers takes the text colour.
    colour.text = QStringLiteral("B");
    colour.color = QColor(0, 160, 0);
    const QImage plain = renderer.render(colour).image;
    EXPECT_EQ(colouredPixels(plain, reddish), 0);
    EXPECT_GT(colouredPixels(plain, [](QRgb c) { return qGreen(c) > 120 && qRed(c) < 40; }), 200);
}

TEST(FaceRenderer, colourBitmapStrikesAreScaledToTheSize)
{
    const QString emoji = QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
    if (!QFile::exists(emoji))
        GTEST_SKIP() << "fonts-noto-color-emoji is not installed";
    FaceRenderer renderer;
    const FaceRenderer::Sample sample
        = renderer.render(request({ emoji, 0 }, QStringLiteral("\U0001F600\U0001F34E"), 32));
    ASSERT_FALSE(sample.isNull());
    EXPECT_FALSE(sample.metrics.usedFallback);
    EXPECT_GT(colouredPixels(sample.image, notGrey), 100);
    // Two emoji at 32 px are about 64 px wide, not the strike's 2 × 136.
    EXPECT_LT(sample.metrics.advance, 100);
    EXPECT_GT(sample.metrics.advance, 40);
}

// A colour glyph whose image is far larger than its strike (an sbix PNG of 8192² pixels on a 20 px strike)
// is skipped before it is decoded: it once took gigabytes at 32767², at every start.
TEST(FaceRenderer, oversizedBitmapGlyphsAreSkippedNotDecoded)
{
    const FaceLocation face { Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/sbix-oversized-glyph.ttf"), 0 };
    FaceRenderer renderer;
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    const FaceRenderer::Sample bomb = renderer.render(request(face, QStringLiteral("B"), 20));
    const FaceRenderer::Sample both = renderer.render(request(face, QStringLiteral("AB"), 20));
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(inkedPixels(bomb.image), 0);
    // The glyph of its strike's size beside it is still drawn.
    EXPECT_GE(colouredPixels(both.image, reddish), 20 * 20 * 9 / 10);
    EXPECT_LE(both.image.width(), 200);
    // Decoding the large image alone costs 256 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes";
}

TEST(FaceRenderer, namedInstancesAndCoordinatesChangeTheInk)
{
    FaceRenderer renderer;
    const QString text = QStringLiteral("Hm");
    const FaceLocation variable = fixture("variable-named-instances.ttf");
    const FaceLocation light { variable.filePath, 0x10000 };
    const FaceLocation bold { variable.filePath, 0x30000 };

    const QImage defaultInk = renderer.render(request(variable, text)).image;
    const QImage lightInk = renderer.render(request(light, text)).image;
    const QImage boldInk = renderer.render(request(bold, text)).image;
    EXPECT_LT(ink(lightInk), ink(defaultInk));
    EXPECT_GT(ink(boldInk), ink(defaultInk));

    struct Case {
        FaceLocation face;
        double weight;
        QImage expected;
    };
    const Case cases[] = {
        { light, 700, boldInk }, // coordinates override the named instance
        { variable, 300, lightInk }, // and the default outlines
        { bold, 400, defaultInk },
    };
    for (const Case& c : cases) {
        FaceRenderer::Request varied = request(c.face, text);
        varied.variations = { { "wght", c.weight } };
        EXPECT_EQ(renderer.render(varied).image, c.expected) << c.weight;
    }
    // Going back to the instance alone on the same (cached) face drops the coordinates again.
    EXPECT_EQ(renderer.render(request(light, text, 41)).image, renderer.render(request(light, text, 41)).image);
    FaceRenderer fresh;
    EXPECT_EQ(renderer.render(request(light, text, 42)).image, fresh.render(request(light, text, 42)).image);
}

namespace {

// How far the ink's top row sits right of its bottom row, in pixels (the mean column of each): a stem
// leaning forward gives a positive lean.
double lean(const QImage& image)
{
    std::vector<double> centres;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        double weight = 0, sum = 0;
        for (int x = 0; x < image.width(); ++x) {
            weight += qAlpha(row[x]);
            sum += double(qAlpha(row[x])) * x;
        }
        if (weight > 0)
            centres.push_back(sum / weight);
    }
    return centres.size() < 2 ? 0 : centres.front() - centres.back();
}

} // namespace

// The italic instance of a variable font at slnt −12 was drawn upright: Debian 12's FreeType selects a
// named instance at its coordinates read unsigned, and −12 became the axis end, 0.
TEST(FaceRenderer, mendedItalicInstanceAtANegativeSlantLeansAsItsOutlinesSay)
{
    FaceRenderer renderer;
    const QString file = Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/variable-slanted-instances.ttf");
    const double upright = lean(renderer.render(request({ file, 0x10000 }, QStringLiteral("I"), 100)).image);
    const double italic = lean(renderer.render(request({ file, 0x20000 }, QStringLiteral("I"), 100)).image);
    const double reference
        = lean(renderer.render(request(fixture("plain-italic.ttf"), QStringLiteral("I"), 100)).image);
    EXPECT_NEAR(upright, 0, 1);
    // 70 px of stem leaning 12°: about 15 px, as the static italic face of the same angle.
    EXPECT_GT(italic, 10);
    EXPECT_NEAR(italic, reference, 2);
}

TEST(FaceRenderer, unopenableFacesFallBackToTheDefaultFontSilently)
{
    const int id = QFontDatabase::addApplicationFont(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
    ASSERT_GE(id, 0);
    const QFont previous = QGuiApplication::font();
    QGuiApplication::setFont(QFont(QStringLiteral("Glyphora Fixture")));

    QTemporaryDir dir;
    QFile notAFont(dir.filePath(QStringLiteral("notes.ttf")));
    ASSERT_TRUE(notAFont.open(QIODevice::WriteOnly));
    notAFont.write("not a font");
    notAFont.close();

    struct Case {
        const char* what;
        FaceRenderer::Request request;
    };
    FaceRenderer::Request byUnknownName = request({}, QStringLiteral("Abc"));
    byUnknownName.postScriptName = QStringLiteral("Nobody-Regular");
    const Case cases[] = {
        { "missing file", request({ dir.filePath(QStringLiteral("gone.ttf")), 0 }, QStringLiteral("Abc")) },
        { "not a font", request({ notAFont.fileName(), 0 }, QStringLiteral("Abc")) },
        { "collection index past the end", request(fixture("collection.ttc", 7), QStringLiteral("Abc")) },
        { "named instance past the end",
            request(fixture("variable-named-instances.ttf", 9 << 16), QStringLiteral("Abc")) },
        { "unknown PostScript name", byUnknownName },
    };
    FaceRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FaceRenderer::Sample sample = renderer.render(c.request);
        EXPECT_TRUE(sample.metrics.usedFallback);
        ASSERT_FALSE(sample.isNull());
        EXPECT_GT(inkedPixels(sample.image), 50);
        EXPECT_GT(renderer.measure(c.request).advance, 10);
    }

    QGuiApplication::setFont(previous);
    QFontDatabase::removeApplicationFont(id);
}

TEST(FaceRenderer, resolverFindsFacesByPostScriptName)
{
    FaceRenderer renderer;
    renderer.setResolver([](const QString& name) -> std::optional<FaceLocation> {
        if (name == QStringLiteral("GlyphoraFixed-Regular"))
            return fixture("mono.ttf");
        return std::nullopt;
    });
    FaceRenderer::Request byName = request({}, QStringLiteral("Hi"));
    byName.postScriptName = QStringLiteral("GlyphoraFixed-Regular");
    const FaceRenderer::Sample sample = renderer.render(byName);
    EXPECT_FALSE(sample.metrics.usedFallback);
    EXPECT_EQ(sample.image, renderer.render(request(fixture("mono.ttf"), QStringLiteral("Hi"))).image);
}

TEST(FaceRenderer, metricsFollowTheFaceWithoutRendering)
{
    // mono.ttf: every advance 600 units, ascender 800, descender -200, 1000 units per em.
    struct Case {
        QString text;
        double size;
        double ratio;
        double advance;
    };
    const Case cases[] = {
        { QStringLiteral("AAAA"), 100, 1, 240 },
        { QStringLiteral("AAAA"), 100, 2, 240 },
        { QStringLiteral("ab"), 50, 1, 60 },
        { QString(), 50, 1, 0 },
    };
    FaceRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        FaceRenderer::Request r = request(fixture("mono.ttf"), c.text, c.size);
        r.devicePixelRatio = c.ratio;
        const FaceRenderer::Metrics metrics = renderer.measure(r);
        EXPECT_NEAR(metrics.advance, c.advance, 0.01);
        EXPECT_NEAR(metrics.ascent, c.size * 0.8, 0.01);
        EXPECT_NEAR(metrics.descent, c.size * 0.2, 0.01);
        EXPECT_EQ(metrics.lineCount, 1);
        const FaceRenderer::Sample sample = renderer.render(r);
        EXPECT_NEAR(sample.metrics.advance, metrics.advance, 0.01);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(sample.image.devicePixelRatio(), c.ratio);
            EXPECT_NEAR(sample.image.width() / c.ratio, c.advance, 2);
            EXPECT_NEAR(sample.image.height() / c.ratio, c.size, 2);
            EXPECT_NEAR(sample.origin.y(), c.size * 0.8, 1);
        }
    }
}

TEST(FaceRenderer, widthLimitsElideClipAndWrap)
{
    // mono.ttf at 100 px: every character, space included, is 60 px wide; the face has no "…", so
    // three dots stand in for it.
    const QString four = QStringLiteral("AAAA AAAA AAAA AAAA");
    struct Case {
        const char* what;
        QString text;
        FaceRenderer::Overflow overflow;
        int maxLines;
        int lines;
        double advance;
        bool truncated;
    };
    const Case cases[] = {
        { "elided", four, FaceRenderer::Overflow::elide, 1, 1, 600, true }, // "AAAA AA..."
        { "clipped", four, FaceRenderer::Overflow::clip, 1, 1, 630, true },
        { "wrapped", four, FaceRenderer::Overflow::elide, 4, 2, 540, false },
        { "wrapped, last line elided", four + QStringLiteral(" AAAA"), FaceRenderer::Overflow::elide, 2, 2, 600, true },
        { "hard breaks past the limit", QStringLiteral("AB\nCD\nEF"), FaceRenderer::Overflow::elide, 2, 2, 300, true },
        { "first line only", QStringLiteral("AB\nCD"), FaceRenderer::Overflow::elide, 1, 1, 300, true },
    };
    FaceRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaceRenderer::Request r = request(fixture("mono.ttf"), c.text, 100);
        r.maxWidth = 630;
        r.overflow = c.overflow;
        r.maxLines = c.maxLines;
        const FaceRenderer::Sample sample = renderer.render(r);
        EXPECT_EQ(sample.metrics.lineCount, c.lines);
        EXPECT_NEAR(sample.metrics.advance, c.advance, 0.01);
        EXPECT_EQ(sample.metrics.truncated, c.truncated);
        EXPECT_LE(sample.image.width(), 631);
        EXPECT_NEAR(sample.metrics.height(), 100 * c.lines, 0.01);
        EXPECT_NEAR(sample.image.height(), 100 * c.lines, 2);
    }
}

TEST(FaceRenderer, cacheKeepsOneImagePerRequestAndEvictsTheOldest)
{
    FaceRenderer renderer(FaceRenderer::CacheLimits { 2, 64ll * 1024 * 1024 });
    const FaceRenderer::Request first = request(fixture("plain-regular.ttf"), QStringLiteral("one"));
    const FaceRenderer::Request second = request(fixture("plain-regular.ttf"), QStringLiteral("two"));
    FaceRenderer::Request third = first;
    third.color = Qt::red;

    const qint64 key = renderer.render(first).image.cacheKey();
    EXPECT_EQ(renderer.render(first).image.cacheKey(), key);
    ASSERT_TRUE(renderer.cached(first).has_value());
    EXPECT_EQ(renderer.cached(first)->image.cacheKey(), key);
    EXPECT_FALSE(renderer.cached(second).has_value());

    renderer.render(second);
    renderer.render(first); // first is now the most recently used
    renderer.render(third); // a colour is part of the key: a third entry, second goes
    EXPECT_EQ(renderer.cachedSampleCount(), 2);
    EXPECT_TRUE(renderer.cached(first).has_value());
    EXPECT_FALSE(renderer.cached(second).has_value());
    EXPECT_TRUE(renderer.cached(third).has_value());

    renderer.setCacheLimits({ 100, renderer.cachedBytes() - 1 });
    EXPECT_EQ(renderer.cachedSampleCount(), 1) << "a byte budget evicts too";
    renderer.clearCaches();
    EXPECT_EQ(renderer.cachedSampleCount(), 0);
    EXPECT_EQ(renderer.cachedBytes(), 0);
}

// Samples drawn in one colour are kept as coverage masks and tinted again when asked for after their
// pixels were let go: the pixels come back as first given, translucent colours included, from a cache
// that holds far less than the pixels take.
TEST(FaceRenderer, oneColourSamplesComeBackWithTheirPixelsFromASmallerCache)
{
    FaceRenderer renderer(FaceRenderer::CacheLimits { 1000, 512ll * 1024 * 1024 });
    QList<FaceRenderer::Request> requests;
    QList<QImage> first;
    qint64 pixelBytes = 0;
    for (int i = 0; i < 24; ++i) {
        FaceRenderer::Request r = request(
            fixture(i % 2 ? "plain-bold.ttf" : "plain-regular.ttf"), QStringLiteral("Wavy AVA fill %1").arg(i), 160);
        r.color = i % 3 == 0 ? QColor(200, 30, 30, 128) : QColor(20, 40, 200);
        requests.append(r);
        first.append(renderer.render(r).image);
        ASSERT_EQ(first.back().format(), QImage::Format_ARGB32_Premultiplied);
        pixelBytes += first.back().sizeInBytes();
    }
    ASSERT_GT(pixelBytes, 8ll * 1024 * 1024) << "the tinted pixels must outgrow their budget";
    EXPECT_LT(renderer.cachedBytes(), pixelBytes / 2);
    for (int i = 0; i < requests.size(); ++i) {
        const std::optional<FaceRenderer::Sample> again = renderer.cached(requests[i]);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->image, first[i]) << i;
        EXPECT_EQ(again->image.devicePixelRatio(), first[i].devicePixelRatio());
        // Every inked pixel is the colour at the pixel's coverage.
        const QRgb colour = qPremultiply(requests[i].color.rgba());
        for (int y = 0; y < again->image.height(); y += 7) {
            const auto* row = reinterpret_cast<const QRgb*>(again->image.constScanLine(y));
            for (int x = 0; x < again->image.width(); ++x) {
                const int coverage = qAlpha(row[x]) * 255 / std::max(1, qAlpha(colour));
                if (row[x] != 0) {
                    ASSERT_NEAR(qBlue(row[x]), qBlue(colour) * coverage / 255, 2) << i << " " << x << "," << y;
                }
            }
        }
    }
}

// The sample cache kept every memory font it had drawn alive: a preview font its store let go stayed in
// memory for as long as one of its samples was cached.
TEST(FaceRenderer, cachedSamplesDoNotKeepAMemoryFontAlive)
{
    QFile file(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    FaceRenderer renderer;
    FaceRenderer::Request sample;
    sample.text = QStringLiteral("Aperçu");
    sample.pixelSize = 30;
    MemoryFont::Weak weak;
    {
        std::optional<MemoryFont> font = MemoryFont::open(bytes);
        ASSERT_TRUE(font);
        weak = MemoryFont::Weak(*font);
        sample.memoryFont = *font;
        // Drawn on a thread of its own, whose open faces go with it.
        qint64 drawn = 0;
        std::thread drawing([&] { drawn = ink(renderer.render(sample).image); });
        drawing.join();
        EXPECT_GT(drawn, 0);
        EXPECT_TRUE(renderer.cached(sample));
        sample.memoryFont = {};
    }
    EXPECT_EQ(renderer.cachedSampleCount(), 1);
    EXPECT_TRUE(weak.expired());

    // Another font, maybe at the freed font's address, never gets the old sample.
    const std::optional<MemoryFont> other = MemoryFont::open(bytes);
    ASSERT_TRUE(other);
    sample.memoryFont = *other;
    EXPECT_FALSE(renderer.cached(sample));
    EXPECT_GT(ink(renderer.render(sample).image), 0);
}

TEST(FaceRenderer, threadsRenderTheSameImagesAsTheMainThread)
{
    QList<FaceRenderer::Request> requests;
    const char* files[] = { "plain-regular.ttf", "plain-bold.ttf", "mono.ttf", "color.ttf", "collection.ttc" };
    for (int i = 0; i < 60; ++i) {
        FaceRenderer::Request r
            = request(fixture(files[i % 5], i % 5 == 4 ? 1 : 0), QStringLiteral("Sample %1").arg(i % 7));
        r.pixelSize = 12 + i % 9;
        requests.append(r);
    }
    FaceRenderer serial;
    FaceRenderer parallel;
    const QList<QImage> images = QtConcurrent::blockingMapped(
        requests, [&](const FaceRenderer::Request& r) { return parallel.render(r).image; });
    for (int i = 0; i < requests.size(); ++i)
        EXPECT_EQ(images[i], serial.render(requests[i]).image) << i;
}

// Open faces are lent to one render at a time, on whatever thread, and a memory release closes only those
// left idle: releases running beside renders on several threads take no face from under a render, and a
// face they closed opens again for the next render, which draws the same image.
TEST(FaceRenderer, memoryReleasesBesideRendersCloseOnlyIdleFaces)
{
    QList<FaceRenderer::Request> requests;
    const char* files[] = { "plain-regular.ttf", "plain-bold.ttf", "mono.ttf", "color.ttf", "collection.ttc" };
    for (int i = 0; i < 300; ++i)
        requests.append(
            request(fixture(files[i % 5], i % 5 == 4 ? 1 : 0), QStringLiteral("Lent %1").arg(i), 14 + i % 5));
    // Limits that keep no sample: every request draws.
    const FaceRenderer::CacheLimits nothingKept { 0, 0 };
    FaceRenderer serial(nothingKept);
    QList<QImage> expected;
    for (const FaceRenderer::Request& r : requests)
        expected.append(serial.render(r).image);

    FaceRenderer parallel(nothingKept);
    std::atomic<bool> rendering { true };
    std::thread releases([&rendering] {
        while (rendering.load())
            MemoryRelease::releaseFreeMemory();
    });
    const QList<QImage> images = QtConcurrent::blockingMapped(
        requests, [&](const FaceRenderer::Request& r) { return parallel.render(r).image; });
    rendering.store(false);
    releases.join();
    for (int i = 0; i < requests.size(); ++i)
        EXPECT_EQ(images[i], expected[i]) << i;
}

TEST(FaceRenderer, sizesFromOutsideAreBoundedNotTrusted)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double size;
        double ratio;
        double maxWidth;
        int maxLines;
        QString text;
    };
    const Case cases[] = {
        { "size not a number", nan, 1, 0, 1, QStringLiteral("Abc") },
        { "infinite ratio", 20, inf, 0, 1, QStringLiteral("Abc") },
        { "negative width and lines", 20, 1, -50, -3, QStringLiteral("Abc def") },
        { "width not a number", 20, 1, nan, 3, QStringLiteral("Abc def") },
        { "a huge text", 400, 2, 0, 1, QString(5000, QLatin1Char('W')) },
    };
    FaceRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaceRenderer::Request r = request(fixture("plain-regular.ttf"), c.text, c.size);
        r.devicePixelRatio = c.ratio;
        r.maxWidth = c.maxWidth;
        r.maxLines = c.maxLines;
        const FaceRenderer::Sample sample = renderer.render(r);
        EXPECT_FALSE(sample.metrics.usedFallback);
        EXPECT_TRUE(std::isfinite(sample.metrics.advance));
        EXPECT_LE(sample.image.width(), 16384);
        EXPECT_LE(sample.image.height(), 16384);
    }
}

TEST(FaceRenderer, charactersTheFaceDoesNotMapAreDrawnInTheFaceFontconfigMatchesForThem)
{
    // At 100 px every advance of these fixtures is a tenth of its units: notdef 500, capitals and the
    // monospaced face 600. Each case lets fontconfig see the requested face and one other.
    struct Case {
        const char* face;
        const char* other;
        QString text;
        double advance;
        const char* drawnLike; // the other face drawing the same text, when the whole text is its
    };
    const Case cases[] = {
        { "no-capital-i.ttf", "mono.ttf", QStringLiteral("I"), 60, "mono.ttf" },
        { "mono.ttf", "french-cyrillic.ttf", QStringLiteral("\u0416"), 60, "french-cyrillic.ttf" },
        // What the face maps stays in the face: lower case and space keep the monospaced advance.
        { "mono.ttf", "french-cyrillic.ttf", QStringLiteral("a \u0416a"), 240, nullptr },
    };
    Sandbox sandbox;
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        sandbox.setFontFolders({ sandbox.copyFixtures(
            QStringLiteral("fonts-%1").arg(folder++), { QString::fromLatin1(c.face), QString::fromLatin1(c.other) }) });
        FaceRenderer renderer;
        const FaceRenderer::Request sampleRequest = request(fixture(c.face), c.text, 100);
        const FaceRenderer::Sample sample = renderer.render(sampleRequest);
        EXPECT_FALSE(sample.metrics.usedFallback);
        EXPECT_NEAR(sample.metrics.advance, c.advance, 0.01);
        EXPECT_NEAR(renderer.measure(sampleRequest).advance, c.advance, 0.01);
        if (c.drawnLike) {
            EXPECT_EQ(sample.image, renderer.render(request(fixture(c.drawnLike), c.text, 100)).image);
        }
    }
}

TEST(FaceRenderer, facesWithoutLatinLettersDrawTheSampleInAFallbackFace)
{
    // Debian's Noto faces of other scripts (and the emoji face) map no Latin letter: "Glyphora" comes
    // out in the one Latin face fontconfig is given, and an emoji in a Latin sample in colour (the apple:
    // DejaVu Sans draws the smileys itself).
    const QString noto = QStringLiteral("/usr/share/fonts/truetype/noto/");
    const QString latin = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const QString emoji = noto + QStringLiteral("NotoColorEmoji.ttf");
    const QStringList faces = { noto + QStringLiteral("NotoSansAdlam-Regular.ttf"),
        noto + QStringLiteral("NotoSansEthiopic-Regular.ttf"), emoji };
    for (const QString& file : faces + QStringList { latin }) {
        if (!QFile::exists(file))
            GTEST_SKIP() << qPrintable(file) << " is not installed";
    }
    Sandbox sandbox;
    sandbox.setFontFolders({ sandbox.linkFonts(QStringLiteral("fonts"), faces + QStringList { latin }) });

    FaceRenderer renderer;
    const QString text = QStringLiteral("Glyphora");
    const double latinAdvance = renderer.measure(request({ latin, 0 }, text)).advance;
    for (const QString& file : faces) {
        SCOPED_TRACE(file.toStdString());
        const FaceRenderer::Sample sample = renderer.render(request({ file, 0 }, text));
        EXPECT_FALSE(sample.metrics.usedFallback);
        EXPECT_NEAR(sample.metrics.advance, latinAdvance, 0.01);
    }
    const FaceRenderer::Sample mixed = renderer.render(request({ latin, 0 }, QStringLiteral("A\U0001F34E"), 32));
    EXPECT_GT(colouredPixels(mixed.image, notGrey), 100);
}

// A FIFO in a font's place: the render falls back at once instead of holding its thread for ever.
TEST(FaceRenderer, aSampleOfAFifoEndsWithoutWaiting)
{
    Sandbox sandbox;
    const QString fifo = sandbox.path(QStringLiteral("font.ttf"));
    ASSERT_TRUE(makeFifo(fifo));
    EXPECT_TRUE(endsWithoutWaiting(fifo, [&] {
        FaceRenderer renderer;
        renderer.render(request({ fifo, 0 }, QStringLiteral("Glyphora")));
    }));
}

// A font rewritten in place (a new version copied over it, a sync tool) kept its old design for the whole
// session: the samples were cached by location and the idle faces held the old file's bytes. A request
// keyed by the new version, and one never asked before, now draw the new outlines; a file truncated in
// place says it no longer reads instead of drawing the old face or passing the fallback off as it.
TEST(FaceRenderer, aFontRewrittenInPlaceIsDrawnAgainFromItsNewVersion_itKeptTheOldDesignBefore)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path() + QStringLiteral("/plain-regular.ttf");
    const QString newer = Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/plain-regular-v2.ttf");
    const auto rewrite = [&](const QByteArray& bytes, qint64 secondsLater) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        const QDateTime time = QDateTime::currentDateTime().addSecs(secondsLater);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    const auto contents = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray oldBytes = contents(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
    const QByteArray newBytes = contents(newer);
    ASSERT_FALSE(oldBytes.isEmpty());
    ASSERT_FALSE(newBytes.isEmpty());

    FaceRenderer reference;
    const qint64 oldInk = ink(reference.render(request(fixture("plain-regular.ttf"), QStringLiteral("III"), 80)).image);
    const qint64 newInk = ink(reference.render(request({ newer, 0 }, QStringLiteral("III"), 80)).image);
    ASSERT_NE(oldInk, newInk);

    rewrite(oldBytes, -60);
    FaceRenderer renderer;
    FaceRenderer::Request keyed = request({ path, 0 }, QStringLiteral("III"), 80);
    keyed.fileStamp = FileStamp::of(path).value_or(FileStamp {});
    ASSERT_EQ(ink(renderer.render(keyed).image), oldInk);

    rewrite(newBytes, 60);
    keyed.fileStamp = FileStamp::of(path).value_or(FileStamp {});
    EXPECT_EQ(ink(renderer.render(keyed).image), newInk) << "the request keyed by the new version";
    EXPECT_EQ(ink(renderer.render(request({ path, 0 }, QStringLiteral("III"), 81)).image),
        ink(reference.render(request({ newer, 0 }, QStringLiteral("III"), 81)).image))
        << "a request never asked before, its face idle since";
    EXPECT_FALSE(renderer.render(keyed).metrics.unreadableFile);

    rewrite(newBytes.left(100), 120);
    const FaceRenderer::Sample broken = renderer.render(request({ path, 0 }, QStringLiteral("III"), 82));
    EXPECT_TRUE(broken.metrics.unreadableFile);
    EXPECT_TRUE(broken.metrics.usedFallback);
    EXPECT_TRUE(renderer.measure(request({ path, 0 }, QStringLiteral("III"), 83)).unreadableFile);

    EXPECT_GT(renderer.cachedSampleCount(), 0);
    renderer.clearCaches();
    EXPECT_EQ(renderer.cachedSampleCount(), 0);
}
