/*
 * Checks the font classifier on hand-made inputs and fixture faces: its rules in order of
 * precedence, its plain substring keyword match, its decision from rows of ink counts, and its
 * measurement of the capital I. Each table row holds inputs and the class they are expected to
 * give, and a loop runs every row with the inputs in the failure message. The rule tests pass a
 * null face, so the final measured rule answers unknown. The fixture tests load real faces through
 * FreeType and check that measuring leaves the face's size and charmap as the caller set them.
 */
#include "core/Classifier.h"

#include "Sandbox.h"
#include "TestFace.h"

#include <gtest/gtest.h>

namespace {

// The trait bit the tests use to mark a face as monospaced.
constexpr quint32 kMonospace = 0x400;
// Puts a stylistic class in the top four bits of the traits: class 8 becomes 0x80000000, and
// values up to 15 fit.
constexpr quint32 stylistic(quint32 stylisticClass)
{
    return stylisticClass << 28;
}

// The defaults are no traits, no panose monospacing, 500 glyphs and a coverage mask of 1. They let
// a row that gives only a family reach the keyword rules; a mask of 0 means no coverage.
struct Inputs {
    const char* family;
    quint32 traits = 0;
    bool panoseMono = false;
    qint64 glyphs = 500;
    quint64 mask = 1;
};

FontClass classify(const Inputs& in)
{
    SFNTReader::OS2Info os2;
    os2.isPanoseMonospaced = in.panoseMono;
    // Without a face the last rule measures nothing and answers unknown.
    return Classifier::classify(nullptr, QString::fromUtf8(in.family), in.traits, os2, in.glyphs, in.mask);
}

// 128 rows with ink from `top` to `bottom`; rows next to the ends and the middle row get the given counts.
QList<int> inkRows(int top, int bottom, int a, int b, int m)
{
    // Example: top 37 and bottom 103 give rows 37 to 103 twelve each, then rows 38 and 102 take a
    // and b and row 70 takes m. The middle is written last, so it wins if it falls on an end row.
    QList<int> rows(128, 0);
    for (int row = top; row <= bottom; ++row)
        rows[row] = 12;
    rows[top + 1] = a;
    rows[bottom - 1] = b;
    rows[(top + bottom) / 2] = m;
    return rows;
}

} // namespace

TEST(Classifier, rulesDecideInOrder)
{
    // These rows fix the small-face boundary: 149 glyphs with mask 1 give display, 150 fall
    // through, and a mask of 3 does not trigger it. Stylistic class 8 with 100 glyphs gives
    // display, so the small-face rule comes before the stylistic class.
    const struct {
        Inputs in;
        FontClass expected;
    } cases[] = {
        // Monospacing first, by trait or by panose.
        { { "Brush Script", kMonospace }, FontClass::mono },
        { { "Brush Script", 0, true }, FontClass::mono },
        { { "Courier New", kMonospace }, FontClass::mono },
        // Then no coverage at all.
        { { "Helvetica", 0, false, 500, 0 }, FontClass::decorative },
        // Then the keyword lists, in order.
        { { "Open Sans" }, FontClass::script }, // "pen " with its blank
        { { "Openhaus" }, FontClass::unknown },
        { { "SIGNATURE Regular" }, FontClass::script },
        { { "Script Slab" }, FontClass::script },
        { { "Slab Mono" }, FontClass::slab },
        { { "Courier New" }, FontClass::slab },
        { { "Source Code Pro" }, FontClass::mono },
        { { "Mono Display" }, FontClass::mono },
        { { "Display Symbol" }, FontClass::display },
        { { "Big Shoulders Stencil" }, FontClass::display },
        { { "Symbol Serif" }, FontClass::decorative },
        { { "Pi Regular" }, FontClass::decorative },
        { { "Pinyin" }, FontClass::unknown },
        { { "Bodoni Moda" }, FontClass::serif },
        { { "Bodoni Sans" }, FontClass::sans },
        { { "PT Serif Grotesk" }, FontClass::serif },
        { { "Grotesk Garamond Sans" }, FontClass::sans },
        { { "Winter" }, FontClass::sans }, // plain substring: "inter"
        { { "Neue Haas Unica" }, FontClass::sans },
        // Small Latin-only faces come after the keywords.
        { { "Foo Grotesk", 0, false, 200, 1 }, FontClass::sans },
        { { "Foo Grotesk", 0, false, 120, 1 }, FontClass::sans },
        { { "Foo", 0, false, 120, 1 }, FontClass::display },
        { { "Foo", 0, false, 149, 1 }, FontClass::display },
        { { "Foo", 0, false, 150, 1 }, FontClass::unknown },
        { { "Foo", 0, false, 100, 3 }, FontClass::unknown },
        { { "Foo", stylistic(8), false, 100, 1 }, FontClass::display },
        // Then the stylistic class of the traits.
        { { "Foo", stylistic(1) }, FontClass::serif },
        { { "Foo", stylistic(2) }, FontClass::serif },
        { { "Foo", stylistic(3) }, FontClass::serif },
        { { "Foo", stylistic(4) }, FontClass::slab },
        { { "Foo", stylistic(5) }, FontClass::slab },
        { { "Foo", stylistic(7) }, FontClass::serif },
        { { "Foo", stylistic(8) | 0x2 }, FontClass::sans },
        { { "Foo", stylistic(9) }, FontClass::decorative },
        { { "Foo", stylistic(10) }, FontClass::script },
        { { "Foo", stylistic(12) }, FontClass::decorative },
        { { "Foo", stylistic(0) }, FontClass::unknown },
        { { "Foo", stylistic(6) }, FontClass::unknown },
        { { "Foo", stylistic(11) }, FontClass::unknown },
        { { "Foo", stylistic(13) }, FontClass::unknown },
        { { "Foo", stylistic(15) }, FontClass::unknown },
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify(c.in), c.expected) << c.in.family << " traits " << std::hex << c.in.traits << std::dec
                                              << " glyphs " << c.in.glyphs << " mask " << c.in.mask;
}

// Case matters and blanks count: "foo 3D" lacks "3d", and "open" lacks "pen " because nothing
// follows its n. An empty word list matches nothing.
TEST(Classifier, matchesIsAPlainSubstringSearch)
{
    const QStringList words { QStringLiteral("pen "), QStringLiteral("3d") };
    EXPECT_TRUE(Classifier::matches(QStringLiteral("open sans"), words));
    EXPECT_FALSE(Classifier::matches(QStringLiteral("open"), words));
    EXPECT_TRUE(Classifier::matches(QStringLiteral("foo3d"), words));
    EXPECT_FALSE(Classifier::matches(QStringLiteral("foo 3D"), words));
    EXPECT_FALSE(Classifier::matches(QStringLiteral("anything"), {}));
}

TEST(Classifier, inkRatioDecidesSerifSlabOrSans)
{
    // Take a and b as the rows beside the ends and m as the middle row. The rows pin the ratio of
    // the larger end to the middle: 36 to 12 is 3, serif; 22 to 10 is 2.2, slab; 28 to 20 is 1.4,
    // slab; 27 to 20 is 1.35, sans. The span must be at least 13 rows, and no ink in the middle or
    // no rows at all gives unknown. In the last row, rows 1 and 126 give 60 to 12, so 5, serif.
    const struct {
        const char* what;
        QList<int> rows;
        FontClass expected;
    } cases[] = {
        { "r = 3", inkRows(37, 103, 36, 36, 12), FontClass::serif },
        { "r = 3 at the bottom end only", inkRows(37, 103, 12, 36, 12), FontClass::serif },
        { "r = 2.2 exactly", inkRows(37, 103, 22, 22, 10), FontClass::slab },
        { "r just above 1.35", inkRows(37, 103, 28, 28, 20), FontClass::slab },
        { "r = 1.35 exactly", inkRows(37, 103, 27, 27, 20), FontClass::sans },
        { "r = 1", inkRows(37, 103, 12, 12, 12), FontClass::sans },
        { "span of 13 rows is enough", inkRows(40, 53, 12, 12, 12), FontClass::sans },
        { "span of 12 rows is too short", inkRows(40, 52, 12, 12, 12), FontClass::unknown },
        { "no ink in the middle row", inkRows(37, 103, 36, 36, 0), FontClass::unknown },
        { "no ink at all", QList<int>(128, 0), FontClass::unknown },
        { "no rows", {}, FontClass::unknown },
        { "ink in the first and last rows", inkRows(0, 127, 60, 12, 12), FontClass::serif },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Classifier::classFromInkRows(c.rows), c.expected) << c.what;
}

TEST(Classifier, measuresTheCapitalIOfFixtureFaces)
{
    const struct {
        const char* file;
        FontClass expected;
    } cases[] = {
        { "measure-serif.ttf", FontClass::serif },
        { "measure-slab.ttf", FontClass::slab },
        { "measure-sans.ttf", FontClass::sans },
        { "plain-regular.ttf", FontClass::sans },
        { "no-capital-i.ttf", FontClass::unknown },
    };
    // Each fixture loads through FreeType, and a failed load stops the test before measuring.
    for (const auto& c : cases) {
        TestFace face(Sandbox::fixture(QString::fromLatin1(c.file)));
        ASSERT_TRUE(face) << c.file;
        EXPECT_EQ(Classifier::measuredClass(face.face()), c.expected) << c.file;
    }
    EXPECT_EQ(Classifier::measuredClass(nullptr), FontClass::unknown);
}

// The indexer keeps using its face after classifying it, at the size it chose.
TEST(Classifier, measurementLeavesTheCallersSizeAndCharmapInPlace)
{
    TestFace face(Sandbox::fixture(QStringLiteral("measure-serif.ttf")));
    ASSERT_TRUE(face);
    // Sets a 12-pixel size and keeps the size object and charmap to compare after measuring.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face.face(), 0, 12), 0);
    const FT_Size size = face.face()->size;
    const FT_CharMap charmap = face.face()->charmap;

    EXPECT_EQ(Classifier::measuredClass(face.face()), FontClass::serif);
    EXPECT_EQ(face.face()->size, size);
    EXPECT_EQ(face.face()->size->metrics.y_ppem, 12);
    EXPECT_EQ(face.face()->charmap, charmap);
    // Measuring again gives the same answer: nothing of the first run stays behind.
    EXPECT_EQ(Classifier::measuredClass(face.face()), FontClass::serif);
}

TEST(Classifier, classifiesFixtureFacesEndToEnd)
{
    // A glyph count of 160 is above the small-face limit of 149, so these rows go on to the later
    // rules. A stylistic class 1 on the sans fixture gives serif, so the trait class decides
    // before the measurement.
    const struct {
        const char* file;
        const char* family;
        quint32 traits;
        qint64 glyphs;
        quint64 mask;
        FontClass expected;
    } cases[] = {
        { "measure-serif.ttf", "Probe Alpha", 0, 160, 1, FontClass::serif },
        { "measure-slab.ttf", "Probe Beta", 0, 160, 1, FontClass::slab },
        { "measure-sans.ttf", "Probe Gamma", 0, 160, 1, FontClass::sans },
        { "no-capital-i.ttf", "Probe Delta", 0, 160, 0x4001, FontClass::unknown },
        { "measure-sans.ttf", "Probe Gamma", stylistic(1), 160, 1, FontClass::serif },
        { "mono.ttf", "Glyphora Fixed", 0, 160, 1, FontClass::mono },
    };
    for (const auto& c : cases) {
        TestFace face(Sandbox::fixture(QString::fromLatin1(c.file)));
        ASSERT_TRUE(face) << c.file;
        // The OS/2 data comes from the face itself rather than from a hand-set struct.
        const auto os2 = SFNTReader::readOS2(face.face());
        EXPECT_EQ(Classifier::classify(face.face(), QString::fromLatin1(c.family), c.traits, os2, c.glyphs, c.mask),
            c.expected)
            << c.file;
    }
}
