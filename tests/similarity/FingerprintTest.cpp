/*
 * Checks Fingerprint::compute against small fixture fonts: which faces yield a vector, its fixed
 * length and unit norm, and the all-zero block left by each missing glyph. It also checks that two
 * runs give identical bytes and that a patched cap height at or under one point yields no vector.
 * A face is accepted only under its own PostScript name, and a name alone is resolved through the
 * fonts the system lists. Slant and descent are read from fixed slots near the end of the vector,
 * and l2Normalized is checked on its own.
 */
#include "similarity/Fingerprint.h"
#include "platform/FontSystem.h"

#include "FontFilePatch.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <cstring>

namespace {

// Every shape fixture lives in the fonts-shapes subfolder of the sandbox fixtures folder.
QString shapeFixture(const QString& name)
{
    return Sandbox::fixturesFolder() + QStringLiteral("/fonts-shapes/") + name;
}

// Squares are summed in double so rounding stays well inside the 1e-5 tolerance used on the unit
// norm.
float norm(const QList<float>& vector)
{
    double sum = 0;
    for (const float value : vector)
        sum += double(value) * value;
    return float(std::sqrt(sum));
}

// Block k spans the half-open range k * kGridCells up to (k + 1) * kGridCells, so block 2 is the
// third run of kGridCells entries. Only exact zeros count as empty.
bool blockIsZero(const QList<float>& vector, qsizetype block)
{
    for (qsizetype i = block * Fingerprint::kGridCells; i < (block + 1) * Fingerprint::kGridCells; ++i) {
        if (vector.at(i) != 0)
            return false;
    }
    return true;
}

} // namespace

// Which glyph blocks a face fills, and whether it gets a vector at all (four of the six are needed).
TEST(Fingerprint, aFaceNeedsFourOfTheSixGlyphsAndAMissingOneLeavesItsBlockEmpty)
{
    struct Case {
        const char* file;
        const char* name;
        bool hasVector;
        QList<qsizetype> emptyBlocks; // a e g n o R = 0 … 5
    };
    // Without g and R, four glyphs remain, enough for a vector with blocks 2 and 5 empty; without
    // g, n and R only three remain, so no vector is made.
    const Case cases[] = {
        { "shapes-full.ttf", "ShapeFull-Regular", true, {} },
        { "shapes-without-g-r.ttf", "ShapeWithoutGR-Regular", true, { 2, 5 } },
        { "shapes-without-g-n-r.ttf", "ShapeWithoutGNR-Regular", false, {} },
    };
    for (const Case& c : cases) {
        const auto vector = Fingerprint::compute(QString::fromLatin1(c.name), { shapeFixture(c.file), 0 });
        ASSERT_EQ(vector.has_value(), c.hasVector) << c.file;
        if (!vector)
            continue;
        ASSERT_EQ(vector->size(), Fingerprint::kLength) << c.file;
        // The vector is unit length even when two of its blocks are zero.
        EXPECT_NEAR(norm(*vector), 1.0f, 1e-5f) << c.file;
        for (qsizetype block = 0; block < Fingerprint::kGlyphCount; ++block)
            EXPECT_EQ(blockIsZero(*vector, block), c.emptyBlocks.contains(block)) << c.file << " block " << block;
    }
}

TEST(Fingerprint, twoComputationsGiveTheSameBytes)
{
    const FaceLocation face { shapeFixture(QStringLiteral("shapes-full.ttf")), 0 };
    const auto first = Fingerprint::compute(QStringLiteral("ShapeFull-Regular"), face);
    const auto second = Fingerprint::compute(QStringLiteral("ShapeFull-Regular"), face);
    ASSERT_TRUE(first && second);
    // memcmp compares bit patterns, which is stricter than float equality: it tells -0.0 from 0.0,
    // and equal NaN bits still match.
    EXPECT_EQ(std::memcmp(first->constData(), second->constData(), sizeof(float) * size_t(first->size())), 0);
}

// At 1536 units per em and 96 points, 16 units are exactly 1 point.
TEST(Fingerprint, aCapHeightOfOnePointOrLessGivesNoVector)
{
    Sandbox sandbox;
    const std::pair<quint16, bool> cases[] = { { 16, false }, { 10, false }, { 17, true } };
    for (const auto& [capHeight, hasVector] : cases) {
        const QString path = sandbox.path(QStringLiteral("cap-%1.ttf").arg(capHeight));
        // Each case starts from a fresh copy, so one case's patches never carry into the next and
        // the fixture itself is left untouched.
        ASSERT_TRUE(QFile::copy(shapeFixture(QStringLiteral("shapes-full.ttf")), path));
        // Offset 18 of the head table is unitsPerEm and offset 88 of OS/2 is sCapHeight, both
        // big-endian 16-bit values.
        ASSERT_TRUE(patchSfntTable(path, "head", 18, u16BE(1536)));
        ASSERT_TRUE(patchSfntTable(path, "OS/2", 88, u16BE(capHeight)));
        EXPECT_EQ(Fingerprint::compute(QStringLiteral("ShapeFull-Regular"), { path, 0 }).has_value(), hasVector)
            << capHeight;
    }
}

// A location that leads to another face must not lend that face's shapes to the name asked for.
TEST(Fingerprint, theFaceOpenedMustCarryTheNameAskedFor)
{
    const FaceLocation face { shapeFixture(QStringLiteral("shapes-full.ttf")), 0 };
    // The name check ignores case.
    EXPECT_TRUE(Fingerprint::compute(QStringLiteral("shapefull-REGULAR"), face));
    // The file holds ShapeFull-Regular, so a request for another name gets nothing from it.
    EXPECT_FALSE(Fingerprint::compute(QStringLiteral("ShapeWithoutGR-Regular"), face));
    // A file that does not exist gives no vector, not a failure.
    EXPECT_FALSE(
        Fingerprint::compute(QStringLiteral("ShapeFull-Regular"), { shapeFixture(QStringLiteral("none.ttf")), 0 }));
}

TEST(Fingerprint, aNameIsFoundThroughTheFontsTheSystemLists)
{
    Sandbox sandbox({ Sandbox::fixturesFolder() + QStringLiteral("/fonts-shapes") });
    // The system descriptors are listed before the name-only lookup so that it can resolve the
    // name through them.
    FontSystem::availableDescriptors(true);
    const auto byName = Fingerprint::compute(QStringLiteral("ShapeFull-Regular"));
    ASSERT_TRUE(byName);
    // The lookup by name must reach the very file given explicitly below, so both vectors are
    // equal.
    EXPECT_EQ(byName,
        Fingerprint::compute(
            QStringLiteral("ShapeFull-Regular"), { shapeFixture(QStringLiteral("shapes-full.ttf")), 0 }));
    EXPECT_FALSE(Fingerprint::compute(QStringLiteral("NoSuchFace-Regular")));
}

// The proportions at the end of the vector: slant (entry 869) follows post.italicAngle, which is
// negative for a face leaning right; descent (866) is a positive distance.
TEST(Fingerprint, slantAndDescentAreReadFromTheFace)
{
    const auto regular = Fingerprint::compute(
        QStringLiteral("GlyphoraFixture-Regular"), { Sandbox::fixture(QStringLiteral("plain-regular.ttf")), 0 });
    const auto italic = Fingerprint::compute(
        QStringLiteral("GlyphoraFixture-Italic"), { Sandbox::fixture(QStringLiteral("plain-italic.ttf")), 0 });
    ASSERT_TRUE(regular && italic);
    // An upright face has a slant of exactly zero, not merely a small one.
    EXPECT_EQ(regular->at(869), 0.0f);
    EXPECT_LT(italic->at(869), 0.0f);
    EXPECT_GT(regular->at(866), 0.0f);
}

TEST(Fingerprint, aNearlyZeroVectorIsLeftAsItIs)
{
    // The norm of {0.00005, 0} is 5e-5, which is left unscaled; the norm of {3, 4} is 5, which
    // gives {0.6, 0.8}; an empty list stays empty.
    EXPECT_EQ(Fingerprint::l2Normalized({ 0.00005f, 0.0f }), QList<float>({ 0.00005f, 0.0f }));
    EXPECT_EQ(Fingerprint::l2Normalized({ 3.0f, 4.0f }), QList<float>({ 0.6f, 0.8f }));
    EXPECT_EQ(Fingerprint::l2Normalized({}), QList<float>());
}
