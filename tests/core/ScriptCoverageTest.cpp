/*
 * Checks the script-coverage table and the functions built on it: each row's id, group, label and
 * required characters in order, the bit mask a face earns, and the lookups from ids and masks back
 * to rows. Row i of the table owns bit i of a quint64 mask. The order checked in the first test
 * therefore also fixes every bit value used in the later ones, from latin at bit 0 to khmer at bit
 * 42. A row's bit is set only when the character predicate, or the face's character map, has every
 * one of that row's required characters.
 */
#include "core/ScriptCoverage.h"

#include "Sandbox.h"
#include "TestFace.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

namespace {

// Collects the id of each language in the order given, so a whole languages() result can be
// compared as one string list.
QStringList ids(const QList<ScriptCoverage::Language>& languages)
{
    QStringList result;
    for (const auto& language : languages)
        result.append(language.id);
    return result;
}

// A predicate over the characters of a text, minus the ones removed.
std::function<bool(char32_t)> charactersOf(const QString& text, const QString& removed = {})
{
    // The set is built from code points rather than UTF-16 units, so characters outside the basic
    // plane match the char32_t the predicate receives. Removed characters are subtracted
    // afterwards, so a removed character is absent even when the text holds it twice.
    QSet<char32_t> set;
    for (const char32_t c : text.toUcs4())
        set.insert(c);
    for (const char32_t c : removed.toUcs4())
        set.remove(c);
    // The set is captured by value, so the predicate stays valid after this function returns and
    // can be stored in a case table.
    return [set](char32_t c) { return set.contains(c); };
}

// Finds the row with this exact id and returns its required code points as text; an unknown id
// gives an empty string.
QString requiredText(const QString& id)
{
    for (const auto& language : ScriptCoverage::all()) {
        if (language.id == id)
            return QString::fromUcs4(language.required.constData(), language.required.size());
    }
    return {};
}

} // namespace

// Each table row must match the expected id, required-character count and group at the same index.
// The index matters because it is the row's bit.
TEST(ScriptCoverage, tableHasItsRowsInOrderWithTheirCharacterCounts)
{
    const struct {
        const char* id;
        qsizetype count;
        const char* group;
    } rows[] = {
        { "latin", 28, "Latin" },
        { "french", 35, "Latin" },
        { "german", 9, "Latin" },
        { "spanish", 16, "Latin" },
        { "portuguese", 24, "Latin" },
        { "italian", 12, "Latin" },
        { "nordic", 10, "Latin" },
        { "polish", 18, "Latin" },
        { "czech", 30, "Latin" },
        { "hungarian", 18, "Latin" },
        { "romanian", 10, "Latin" },
        { "turkish", 12, "Latin" },
        { "vietnamese", 53, "Latin" },
        { "baltic", 22, "Latin" },
        { "cyrillic", 64, "Ecritures" },
        { "greek", 48, "Ecritures" },
        { "arabic", 28, "Ecritures" },
        { "hebrew", 22, "Ecritures" },
        { "devanagari", 36, "Ecritures" },
        { "thai", 38, "Ecritures" },
        { "japanese", 20, "Ecritures" },
        { "korean", 14, "Ecritures" },
        { "chinese", 15, "Ecritures" },
        { "punctuation", 11, "Typographie" },
        { "currency", 7, "Typographie" },
        { "math", 12, "Typographie" },
        { "arrows", 7, "Typographie" },
        { "fractions", 6, "Typographie" },
        { "oldstyle", 2, "Typographie" },
        { "tamil", 24, "Ecritures" },
        { "bengali", 35, "Ecritures" },
        { "gujarati", 36, "Ecritures" },
        { "telugu", 36, "Ecritures" },
        { "kannada", 36, "Ecritures" },
        { "malayalam", 36, "Ecritures" },
        { "gurmukhi", 34, "Ecritures" },
        { "sinhala", 34, "Ecritures" },
        { "armenian", 32, "Ecritures" },
        { "georgian", 33, "Ecritures" },
        { "oriya", 35, "Ecritures" },
        { "myanmar", 33, "Ecritures" },
        { "lao", 27, "Ecritures" },
        { "khmer", 33, "Ecritures" },
    };
    const auto& table = ScriptCoverage::all();
    // This is an ASSERT rather than an EXPECT, so the indexed loop below never reads past either
    // array when the sizes differ.
    ASSERT_EQ(table.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].id, QLatin1String(rows[i].id)) << i;
        EXPECT_EQ(table[i].required.size(), rows[i].count) << rows[i].id;
        // A set drops repeats, so a set smaller than the list means one character appears twice in
        // the row; the size check above alone would not catch that.
        EXPECT_EQ(QSet<char32_t>(table[i].required.begin(), table[i].required.end()).size(), rows[i].count)
            << rows[i].id << ": a character is repeated";
        EXPECT_EQ(table[i].group, QLatin1String(rows[i].group)) << rows[i].id;
    }
    // Indexes 0, 20 and 28 are latin, japanese and oldstyle in the rows above.
    EXPECT_EQ(table[0].label, QStringLiteral("Latin de base"));
    EXPECT_EQ(table[28].label, QStringLiteral("Ligatures"));
    EXPECT_EQ(table[20].label, QStringLiteral("Japonais (kana)"));
    // The characters that are easy to mistype.
    EXPECT_EQ(requiredText("french").right(2), QStringLiteral("\u00ab\u00bb"));
    EXPECT_EQ(requiredText("german").right(2), QStringLiteral("\u201e\u201c"));
    EXPECT_EQ(requiredText("spanish").right(2), QStringLiteral("\u00bf\u00a1"));
    // Whole rows are compared here, so both the content and the order of these short typographic
    // rows are fixed.
    EXPECT_EQ(requiredText("punctuation"),
        QStringLiteral("\u2013\u2014\u2018\u2019\u201c\u201d\u2026\u2022\u00b7\u2020\u2021"));
    EXPECT_EQ(requiredText("currency"), QStringLiteral("$\u20ac\u00a3\u00a5\u00a2\u20bd\u20b9"));
    EXPECT_EQ(requiredText("math"),
        QStringLiteral("\u00b1\u00d7\u00f7\u2260\u2264\u2265\u221e\u2211\u221a\u2202\u222b\u03c0"));
    EXPECT_EQ(requiredText("arrows"), QStringLiteral("\u2190\u2192\u2191\u2193\u2194\u21d0\u21d2"));
    EXPECT_EQ(requiredText("fractions"), QStringLiteral("\u00bd\u00bc\u00be\u2153\u2154\u215b"));
    EXPECT_EQ(requiredText("oldstyle"), QStringLiteral("\ufb01\ufb02"));
}

// Each case gives a predicate for which characters a face has, and the mask expected from it.
TEST(ScriptCoverage, maskNeedsEveryRequiredCharacterOfARow)
{
    // Letters, digits and six punctuation marks: with these alone only the latin row is complete,
    // so dropping one mark such as ! clears its bit.
    const QString asciiLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,;:!?");
    const QString french = requiredText("french");
    const struct {
        const char* what;
        std::function<bool(char32_t)> has;
        quint64 expected;
    } cases[] = {
        { "nothing", [](char32_t) { return false; }, 0 },
        { "Latin letters and digits without !", charactersOf(asciiLetters, "!"), 0 },
        { "basic Latin", charactersOf(asciiLetters), 1 },
        { "French without Ÿ", charactersOf(asciiLetters + french, QStringLiteral("\u0178")), 1 },
        { "basic Latin and French", charactersOf(asciiLetters + french), 0b11 },
        { "Cyrillic alone", charactersOf(requiredText("cyrillic")), quint64(1) << 14 },
        { "everything", [](char32_t) { return true; }, (quint64(1) << 43) - 1 },
    };
    // Worked values: latin and french are bits 0 and 1, giving 0b11. Cyrillic is row 14, giving
    // 1<<14, and its characters alone do not reach latin. A predicate that accepts everything
    // fills bits 0 to 42, giving (1<<43)-1.
    for (const auto& c : cases)
        EXPECT_EQ(ScriptCoverage::mask(c.has), c.expected) << c.what;
}

// bit returns an optional-like value: one set bit for an exact, case-sensitive id, and nothing for
// a different case, an unknown id or an empty string.
TEST(ScriptCoverage, bitLooksUpExactIds)
{
    EXPECT_EQ(ScriptCoverage::bit(QStringLiteral("latin")), quint64(1));
    EXPECT_EQ(ScriptCoverage::bit(QStringLiteral("cyrillic")), quint64(1) << 14);
    EXPECT_EQ(ScriptCoverage::bit(QStringLiteral("khmer")), quint64(1) << 42);
    EXPECT_FALSE(ScriptCoverage::bit(QStringLiteral("Latin")));
    EXPECT_FALSE(ScriptCoverage::bit(QStringLiteral("klingon")));
    EXPECT_FALSE(ScriptCoverage::bit(QString()));
}

// Bits with no row, 43 up to 63, give no language rather than failing. Set bits come back in table
// order, so latin comes before cyrillic.
TEST(ScriptCoverage, languagesFollowTableOrderAndIgnoreBitsWithoutRow)
{
    EXPECT_TRUE(ScriptCoverage::languages(0).isEmpty());
    EXPECT_TRUE(ScriptCoverage::languages(quint64(1) << 63).isEmpty());
    EXPECT_TRUE(ScriptCoverage::languages(quint64(1) << 43).isEmpty());
    EXPECT_EQ(ids(ScriptCoverage::languages(quint64(1) << 14 | 1)), (QStringList { "latin", "cyrillic" }));
    EXPECT_EQ(ScriptCoverage::languages(~quint64(0)).size(), 43);
}

// groups lists each group once, in the order its first row appears, even though Ecritures rows
// resume after the Typographie rows. groupLabel maps only exact group keys and returns any other
// text unchanged, with no case folding and no %1 substitution.
TEST(ScriptCoverage, groupsAndTheirLabels)
{
    EXPECT_EQ(ScriptCoverage::groups(), (QStringList { "Latin", "Ecritures", "Typographie" }));
    EXPECT_EQ(ScriptCoverage::groupLabel(QStringLiteral("Latin")), QStringLiteral("Latin"));
    EXPECT_EQ(ScriptCoverage::groupLabel(QStringLiteral("Ecritures")), QStringLiteral("\u00c9critures"));
    EXPECT_EQ(ScriptCoverage::groupLabel(QStringLiteral("Typographie")), QStringLiteral("Typographie"));
    EXPECT_EQ(ScriptCoverage::groupLabel(QStringLiteral("ecritures")), QStringLiteral("ecritures"));
    EXPECT_EQ(ScriptCoverage::groupLabel(QStringLiteral("Autre %1")), QStringLiteral("Autre %1"));
}

TEST(ScriptCoverage, maskOfFixtureFacesReadsTheirCmap)
{
    // Read as bits: 0x1 is latin alone, 0x4003 is latin, french and cyrillic (bits 0, 1 and 14),
    // and 0x4001 is latin and cyrillic.
    const struct {
        const char* file;
        quint64 expected;
    } cases[] = {
        { "plain-regular.ttf", 0x1 }, { "french-cyrillic.ttf", 0x4003 },
        { "no-capital-i.ttf", 0x4001 }, // "I" is not a required character
    };
    for (const auto& c : cases) {
        // TestFace opens each file with a FreeType library of its own, so each case opens and
        // releases its face independently.
        TestFace face(Sandbox::fixture(QString::fromLatin1(c.file)));
        ASSERT_TRUE(face) << c.file;
        EXPECT_EQ(ScriptCoverage::mask(face.face()), c.expected) << c.file;
    }
    // A null face gives an empty mask.
    EXPECT_EQ(ScriptCoverage::mask(static_cast<FT_Face>(nullptr)), 0u);
}

// Only the listed system font files that exist are checked; for each, its script's bit must be set
// and the chinese bit must not. The test is skipped only when none of the three files is present.
TEST(ScriptCoverage, maskOfADebianNotoFaceCoversItsScript)
{
    const struct {
        const char* path;
        const char* id;
    } faces[] = {
        { "/usr/share/fonts/truetype/noto/NotoSansArmenian-Regular.ttf", "armenian" },
        { "/usr/share/fonts/truetype/noto/NotoSansGeorgian-Regular.ttf", "georgian" },
        { "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "vietnamese" },
    };
    int tested = 0;
    for (const auto& f : faces) {
        if (!QFileInfo::exists(QString::fromLatin1(f.path)))
            continue;
        TestFace face(QString::fromLatin1(f.path));
        ASSERT_TRUE(face) << f.path;
        const quint64 mask = ScriptCoverage::mask(face.face());
        // Each id used here names a table row, so bit has a value to dereference.
        EXPECT_TRUE(mask & *ScriptCoverage::bit(QString::fromLatin1(f.id))) << f.path;
        EXPECT_FALSE(mask & *ScriptCoverage::bit(QStringLiteral("chinese"))) << f.path;
        ++tested;
    }
    if (tested == 0)
        GTEST_SKIP() << "fonts-noto-core is not installed";
}
