// The characters the glyph map lists: the range and the cap as a pure function, and the scan of a face's
// own file (the glyph-map-scan fixture maps more than 6000 characters in range and a few outside it).
#include "core/GlyphMapScan.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString extraFixture(const char* name)
{
    return Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/") + QLatin1String(name);
}

FontRecord face(const QString& postScriptName, const QString& filePath)
{
    FontRecord record;
    record.postScriptName = postScriptName;
    record.family = QStringLiteral("Glyphora Grid");
    record.filePath = filePath;
    return record;
}

QList<char32_t> range(char32_t first, char32_t last)
{
    QList<char32_t> result;
    for (char32_t c = first; c <= last; ++c)
        result.append(c);
    return result;
}

TEST(GlyphMapScan, listsTheRangeInOrderWithoutSurrogatesOrDuplicates)
{
    struct Case {
        const char* name;
        QList<char32_t> mapped;
        QList<char32_t> listed;
    };
    const Case cases[] = {
        { "nothing mapped", {}, {} },
        { "below U+0020 and above U+1FFFF left out", { 0x0, 0x1F, 0x20, 0x1FFFF, 0x20000, 0x10FFFF },
            { 0x20, 0x1FFFF } },
        { "DEL and the C1 row kept", { 0x7E, 0x7F, 0x80, 0x9F, 0xA0 }, { 0x7E, 0x7F, 0x80, 0x9F, 0xA0 } },
        { "surrogates left out", { 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000 }, { 0xD7FF, 0xE000 } },
        { "any order, duplicates once", { 0x42, 0x41, 0x1F600, 0x41, 0x10 }, { 0x41, 0x42, 0x1F600 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GlyphMapScan::Listing listing = GlyphMapScan::listed(c.mapped);
        EXPECT_EQ(listing.characters, c.listed);
        EXPECT_EQ(listing.inRange, c.listed.size());
        EXPECT_FALSE(listing.isCapped());
    }
}

// The count of the range went no further than the cap, so the header could not say the list stopped.
TEST(GlyphMapScan, keepsTheFirst6000InCodePointOrderAndCountsTheRangeBeyond)
{
    const GlyphMapScan::Listing listing = GlyphMapScan::listed(range(0x10, 0x3000) + range(0x20000, 0x20010));
    const QList<char32_t>& listed = listing.characters;
    ASSERT_EQ(listed.size(), 6000);
    EXPECT_EQ(listed.front(), char32_t(0x20));
    EXPECT_EQ(listed.back(), char32_t(0x20 + 5999));
    EXPECT_EQ(listing.inRange, 0x3000 - 0x20 + 1);
    EXPECT_TRUE(listing.isCapped());

    // Exactly as many as the cap: nothing left out.
    const GlyphMapScan::Listing full = GlyphMapScan::listed(range(0x20, 0x20 + 5999));
    EXPECT_EQ(full.characters.size(), 6000);
    EXPECT_EQ(full.inRange, 6000);
    EXPECT_FALSE(full.isCapped());
}

TEST(GlyphMapScan, readsTheFaceItsRecordNames)
{
    const GlyphMapScan::Result result
        = GlyphMapScan::scan(face(QStringLiteral("GlyphoraGrid-Regular"), extraFixture("glyph-map-scan.ttf")));
    EXPECT_TRUE(result.face.isValid());
    const QList<char32_t>& listed = result.characters;
    ASSERT_EQ(listed.size(), 6000);
    EXPECT_EQ(listed.front(), char32_t(0x20));
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
    for (const char32_t kept : { 0x41u, 0x7Fu, 0x80u, 0x9Fu, 0x4E00u, 0xE000u, 0x1F600u, 0x1F60Au })
        EXPECT_TRUE(listed.contains(kept)) << std::hex << uint(kept);
    // Beyond the range, or beyond the first 6000 of it.
    for (const char32_t left : { 0x1Fu, 0x20000u, 0x1F60Bu, 0x1F60Fu })
        EXPECT_FALSE(listed.contains(left)) << std::hex << uint(left);
    EXPECT_EQ(listed.back(), char32_t(0x1F60A));
    EXPECT_EQ(result.inRange, 6005);
}

TEST(GlyphMapScan, aFaceThatCannotBeOpenedListsNothingRatherThanAnotherFace)
{
    const FontRecord cases[] = {
        face(QStringLiteral("GlyphoraGrid-Regular"), Sandbox::fixturesFolder() + QStringLiteral("/missing.ttf")),
        // The file holds another face: no font of that name stands in for it.
        face(QStringLiteral("GlyphoraGrid-Regular"), Sandbox::fixture(QStringLiteral("plain-regular.ttf"))),
        face(QStringLiteral("NoSuchFace-Regular"), QString()),
    };
    for (const FontRecord& record : cases) {
        SCOPED_TRACE(record.filePath.toStdString());
        const GlyphMapScan::Result result = GlyphMapScan::scan(record);
        EXPECT_FALSE(result.face.isValid());
        EXPECT_TRUE(result.characters.isEmpty());
        EXPECT_EQ(result.inRange, 0);
    }
}

TEST(GlyphMapScan, codePointsHaveAtLeastFourUpperCaseDigits)
{
    const std::pair<char32_t, const char*> cases[] = { { 0x20, "U+0020" }, { 0x41, "U+0041" }, { 0xE000, "U+E000" },
        { 0x1F600, "U+1F600" }, { 0xabcd, "U+ABCD" } };
    for (const auto& [character, text] : cases)
        EXPECT_EQ(GlyphMapScan::codePoint(character), QLatin1String(text));
}

} // namespace
