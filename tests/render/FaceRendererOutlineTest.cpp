#include "render/FaceRenderer.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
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

// A wrapped line is laid out in the order of the whole sample's paragraph: its runs side by side as the
// paragraph orders them, each shaped alone as a line of its own. Each line took the direction of its own
// first strong character before: « العربية 456 abc » in a left-to-right sample came out « abc 456 العربية »,
// and « abc 12 شكرا » in an Arabic-led one « abc 12 شكرا » left to right. A Latin sample keeps the very
// glyph positions of its lines laid out alone.
TEST(FaceRendererOutline, mendedWrappedLinesFollowTheParagraphsDirection_eachLineTookItsOwn)
{
    const QString file = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(QFile::exists(file)) << qPrintable(file) << " (installed by make)";
    Sandbox sandbox;
    sandbox.setFontFolders({ sandbox.linkFonts(QStringLiteral("fonts"), { file }) });

    const struct {
        QStringList lines; // the width is set to hold the widest
        QList<QStringList> pieces; // each line's, from left to right
    } cases[] = {
        { { QStringLiteral("Hamburgefonstiv"), QStringLiteral("quick brown fox") },
            { { QStringLiteral("Hamburgefonstiv") }, { QStringLiteral("quick brown fox") } } },
        { { QStringLiteral("Ωμέγα Жук 123"), QStringLiteral("العربية 456 abc") },
            { { QStringLiteral("Ωμέγα Жук 123") },
                { QStringLiteral("456"), QStringLiteral("العربية "), QStringLiteral(" abc") } } },
        { { QStringLiteral("مرحبا بكم"), QStringLiteral("abc 12 شكرا") },
            { { QStringLiteral("مرحبا بكم") }, { QStringLiteral(" شكرا"), QStringLiteral("abc 12") } } },
        { { QStringLiteral("שלום עולם"), QStringLiteral("abc 12 טוב") },
            { { QStringLiteral("שלום עולם") }, { QStringLiteral(" טוב"), QStringLiteral("abc 12") } } },
    };
    FaceRenderer renderer;
    auto laidOut = [&](const QString& text, double maxWidth) {
        FaceRenderer::Request request;
        request.face = { file, 0 };
        request.text = text;
        request.pixelSize = 40;
        request.maxWidth = maxWidth;
        request.maxLines = 3;
        return renderer.outline(request);
    };
    for (const auto& c : cases) {
        const QString text = c.lines.join(QLatin1Char(' '));
        SCOPED_TRACE(text.toStdString());
        double widest = 0;
        for (const QString& line : c.lines) {
            const std::optional<FaceRenderer::Outline> alone = laidOut(line, 0);
            ASSERT_TRUE(alone);
            widest = std::max(widest, alone->metrics.advance);
        }
        const std::optional<FaceRenderer::Outline> wrapped = laidOut(text, widest + 1);
        ASSERT_TRUE(wrapped);
        ASSERT_EQ(wrapped->lines, c.lines);
        QPainterPath sideBySide;
        sideBySide.setFillRule(Qt::WindingFill);
        for (int line = 0; line < c.pieces.size(); ++line) {
            double pen = 0;
            for (const QString& piece : c.pieces[line]) {
                const std::optional<FaceRenderer::Outline> alone = laidOut(piece, 0);
                ASSERT_TRUE(alone);
                sideBySide.addPath(alone->path.translated(pen, line * wrapped->metrics.lineHeight));
                pen += alone->metrics.advance;
            }
        }
        EXPECT_EQ(wrapped->path, sideBySide);
    }
}
