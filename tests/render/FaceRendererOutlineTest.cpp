#include "render/FaceRenderer.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainterPath>

#include <ostream>

namespace {

FaceRenderer::Request request(const char* file, const QString& text, double size, long index = 0)
{
    FaceRenderer::Request request;
    request.face = { Sandbox::fixture(QString::fromLatin1(file)), index };
    request.text = text;
    request.pixelSize = size;
    return request;
}

// The ink box of a rendered sample, in logical pixels from its origin (y down).
QRectF inkBox(const FaceRenderer::Sample& sample)
{
    QRect box;
    for (int y = 0; y < sample.image.height(); ++y) {
        for (int x = 0; x < sample.image.width(); ++x) {
            if (qAlpha(sample.image.pixel(x, y)) > 127)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    const double ratio = sample.image.devicePixelRatio();
    return QRectF(box.x() / ratio, box.y() / ratio, box.width() / ratio, box.height() / ratio)
        .translated(-sample.origin);
}

} // namespace

void PrintTo(const QPainterPath& path, std::ostream* os)
{
    const QRectF box = path.boundingRect();
    *os << path.elementCount() << " elements in (" << box.left() << ", " << box.top() << ") - (" << box.right() << ", "
        << box.bottom() << ")";
}

// The outlines stand where the rasteriser puts its ink: same shaping, same origin.
TEST(FaceRendererOutline, outlinesCoverWhatRenderingInks)
{
    FaceRenderer renderer;
    for (const char* file : { "plain-regular.ttf", "plain-italic.ttf", "collection.ttc" }) {
        SCOPED_TRACE(file);
        const FaceRenderer::Request text = request(file, QStringLiteral("HIx"), 100);
        const std::optional<FaceRenderer::Outline> outline = renderer.outline(text);
        ASSERT_TRUE(outline);
        EXPECT_EQ(outline->lines, QStringList { QStringLiteral("HIx") });
        EXPECT_EQ(outline->path.fillRule(), Qt::WindingFill);
        const QRectF path = outline->path.boundingRect();
        const QRectF ink = inkBox(renderer.render(text));
        EXPECT_NEAR(path.left(), ink.left(), 1.0);
        EXPECT_NEAR(path.right(), ink.right(), 1.0);
        EXPECT_NEAR(path.top(), ink.top(), 1.0);
        EXPECT_NEAR(path.bottom(), ink.bottom(), 1.0);
        // Capitals stand 700 units of 1000 above the baseline.
        EXPECT_NEAR(path.top(), -70, 0.5);
        EXPECT_EQ(outline->metrics.ascent, renderer.measure(text).ascent);
    }
}

TEST(FaceRendererOutline, namedInstancesAndVariationsShapeTheOutlines)
{
    FaceRenderer renderer;
    const QString text = QStringLiteral("HHHH");
    auto width = [&](FaceRenderer::Request r) {
        const std::optional<FaceRenderer::Outline> outline = renderer.outline(r);
        return outline ? outline->path.boundingRect().width() : -1.0;
    };
    const double light = width(request("variable-named-instances.ttf", text, 60, 0x10000));
    const double regular = width(request("variable-named-instances.ttf", text, 60, 0));
    const double bold = width(request("variable-named-instances.ttf", text, 60, 0x30000));
    EXPECT_GT(light, 0);
    EXPECT_LT(light, regular);
    EXPECT_LT(regular, bold);
    FaceRenderer::Request varied = request("variable-named-instances.ttf", text, 60, 0x10000);
    varied.variations.insert("wght", 700);
    EXPECT_NEAR(width(varied), bold, 0.01);
}

TEST(FaceRendererOutline, longLinesAreElidedAndLinesStackByTheirHeight)
{
    FaceRenderer renderer;
    FaceRenderer::Request elided = request("plain-regular.ttf", QStringLiteral("HHHHHHHHHHHHHHHHHHHH"), 40);
    elided.maxWidth = 200;
    const std::optional<FaceRenderer::Outline> cut = renderer.outline(elided);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->metrics.truncated);
    ASSERT_EQ(cut->lines.size(), 1);
    EXPECT_TRUE(cut->lines.first().endsWith(QStringLiteral("...")) || cut->lines.first().endsWith(QChar(0x2026)));
    EXPECT_LE(cut->path.boundingRect().right(), 200);

    FaceRenderer::Request wrapped = request("plain-regular.ttf", QStringLiteral("HH HH"), 40);
    wrapped.maxWidth = 100;
    wrapped.maxLines = 2;
    const std::optional<FaceRenderer::Outline> two = renderer.outline(wrapped);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->lines, (QStringList { QStringLiteral("HH"), QStringLiteral("HH") }));
    EXPECT_NEAR(two->path.boundingRect().bottom(), two->metrics.lineHeight, 0.5);
}

// Colours would be lost in one path, and a face that cannot be opened has no outlines at all: the caller
// draws those another way.
TEST(FaceRendererOutline, facesWithoutUsableOutlinesGiveNothing)
{
    FaceRenderer renderer;
    EXPECT_FALSE(renderer.outline(request("color.ttf", QStringLiteral("A"), 40)));
    FaceRenderer::Request missing = request("plain-regular.ttf", QStringLiteral("A"), 40);
    missing.face.filePath = Sandbox::fixture(QStringLiteral("no-such-file.ttf"));
    EXPECT_FALSE(renderer.outline(missing));
    FaceRenderer::Request unnamed;
    unnamed.postScriptName = QStringLiteral("Nowhere-Regular");
    unnamed.text = QStringLiteral("A");
    EXPECT_FALSE(renderer.outline(unnamed));
}

// A line of both directions is ordered by Unicode's bidirectional algorithm and each stretch of one
// direction and one script is shaped alone, so the line is its pieces laid out alone, side by side. A face
// that draws Arabic itself shaped its space before an Arabic word with the word, which put it at the word's
// far end (« 日本語 » touched « العربية »); Cyrillic and Arabic of one face were shaped as Cyrillic, left to
// right and unjoined; the digits of an Arabic line came out reversed.
TEST(FaceRendererOutline, eachDirectionAndScriptOfALineIsShapedAlone_mendedSpaceAfterTheArabicWord)
{
    const QStringList files { QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
        QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc") };
    for (const QString& file : files)
        ASSERT_TRUE(QFile::exists(file)) << qPrintable(file) << " (installed by make)";
    // The CJK face is the fallback for the ideographs, which DejaVu Sans lacks.
    Sandbox sandbox;
    sandbox.setFontFolders({ sandbox.linkFonts(QStringLiteral("fonts"), files) });

    const struct {
        QString line;
        QStringList pieces; // from left to right
    } cases[] = {
        { QStringLiteral("日本語 العربية"), { QStringLiteral("日本語 "), QStringLiteral("العربية") } },
        { QStringLiteral("Жук العربية"), { QStringLiteral("Жук "), QStringLiteral("العربية") } },
        { QStringLiteral("العربية 123"), { QStringLiteral("123"), QStringLiteral("العربية ") } },
    };
    FaceRenderer renderer;
    auto laidOut = [&](const QString& text) {
        FaceRenderer::Request request;
        request.face = { files.first(), 0 };
        request.text = text;
        request.pixelSize = 40;
        return renderer.outline(request);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const std::optional<FaceRenderer::Outline> line = laidOut(c.line);
        ASSERT_TRUE(line);
        QPainterPath sideBySide;
        sideBySide.setFillRule(Qt::WindingFill);
        double pen = 0;
        for (const QString& piece : c.pieces) {
            const std::optional<FaceRenderer::Outline> alone = laidOut(piece);
            ASSERT_TRUE(alone);
            sideBySide.addPath(alone->path.translated(pen, 0));
            pen += alone->metrics.advance;
        }
        EXPECT_NEAR(line->metrics.advance, pen, 0.01);
        EXPECT_EQ(line->path, sideBySide);
    }
}
