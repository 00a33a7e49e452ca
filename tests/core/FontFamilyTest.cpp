/*
 * Tests FontFamily and FontIndexer's grouping. FontFamily picks a representative face, flags a
 * risky license from fsType, and compares and hashes by name and face order. It also sorts faces
 * without reordering its own list. FontIndexer turns a flat FontRecord list into families, or into
 * per-family record positions that familiesAt turns back into the same families, refusing
 * positions that don't describe the grouping. Small helpers build records that carry only the
 * fields a case needs, and reduce faces or families to name lists for comparison. Family order
 * follows the interface language set through Localization.
 */
#include "core/FontFamily.h"

#include "platform/Localization.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Builds a face in the fixed family "Family". Weight and width default to 0, which the
// representative cases treat as the most regular values.
FontRecord face(const QString& postScriptName, double weight = 0, bool italic = false, double width = 0,
    const QString& style = QString())
{
    FontRecord r;
    r.postScriptName = postScriptName;
    r.family = QStringLiteral("Family");
    r.style = style;
    r.weight = weight;
    r.isItalic = italic;
    r.width = width;
    return r;
}

// Only family and PostScript name are set, so the grouping cases turn on names alone.
FontRecord inFamily(const QString& family, const QString& postScriptName)
{
    FontRecord r;
    r.family = family;
    r.postScriptName = postScriptName;
    return r;
}

// Both overloads reduce a list to its names (PostScript names for faces, family names for
// families), so expectations read as plain string lists.
QStringList names(const QList<FontRecord>& faces)
{
    QStringList result;
    for (const FontRecord& f : faces)
        result.append(f.postScriptName);
    return result;
}

QStringList names(const QList<FontFamily>& families)
{
    QStringList result;
    for (const FontFamily& f : families)
        result.append(f.name);
    return result;
}

} // namespace

// Keys are weighed in order: distance of weight from 0, then upright over italic, then distance of
// width from 0, and full ties keep the earliest face. For example, Light at -0.4 lies further from
// 0 than Italic at 0, so the Italic wins though it slopes. Bold at 0.3 and Light at -0.3 tie by
// absolute value, so whichever comes first wins.
TEST(FontFamily, representativeIsTheMostRegularUprightNormalWidthFace)
{
    const struct {
        const char* what;
        QList<FontRecord> faces;
        QString expected;
    } cases[] = {
        { "one face", { face("A", 0.7, true) }, "A" },
        { "weight before slope", { face("Light", -0.4), face("Italic", 0, true) }, "Italic" },
        { "upright before italic", { face("Italic", 0, true), face("Regular") }, "Regular" },
        { "width last", { face("Condensed", 0, false, -0.2), face("Normal") }, "Normal" },
        { "equal keys: earliest", { face("First"), face("Second") }, "First" },
        { "|0.3| ties |-0.3|: earliest", { face("Bold", 0.3), face("Light", -0.3) }, "Bold" },
        { "|-0.3| ties |0.3|: earliest", { face("Light", -0.3), face("Bold", 0.3) }, "Light" },
    };
    for (const auto& c : cases) {
        const FontFamily family { QStringLiteral("Family"), c.faces };
        EXPECT_EQ(family.representative().postScriptName, c.expected) << c.what;
    }
}

TEST(FontFamily, riskyLicenseOnlyForTheRestrictedBit)
{
    // Builds a family whose faces differ only in fsType, one face per value given.
    const auto withFsTypes = [](std::initializer_list<quint16> fsTypes) {
        FontFamily family { QStringLiteral("Family"), {} };
        for (const quint16 fsType : fsTypes) {
            FontRecord r;
            r.fsType = fsType;
            family.faces.append(r);
        }
        return family;
    };
    // Only bit 0x0002 makes a family risky, and a single such face is enough. 0x000A carries it
    // beside 0x0008, while 0x0004, 0x0001, 0x0008 and 0x0100 never do.
    EXPECT_TRUE(withFsTypes({ 0, 0x0002, 0 }).riskyLicense());
    EXPECT_TRUE(withFsTypes({ 0x000A }).riskyLicense());
    EXPECT_FALSE(withFsTypes({ 0x0004 }).riskyLicense());
    EXPECT_FALSE(withFsTypes({ 0x0001, 0x0008, 0x0100 }).riskyLicense());
}

// id() is the family name. Swapping the two faces or renaming the family changes both equality and
// the hash.
TEST(FontFamily, equalityAndHashCoverNameAndFaceOrder)
{
    const FontFamily family { QStringLiteral("Family"), { face("A"), face("B") } };
    EXPECT_EQ(family.id(), QStringLiteral("Family"));
    EXPECT_EQ(family, (FontFamily { QStringLiteral("Family"), { face("A"), face("B") } }));
    EXPECT_EQ(qHash(family), qHash(FontFamily { QStringLiteral("Family"), { face("A"), face("B") } }));
    const FontFamily reordered { QStringLiteral("Family"), { face("B"), face("A") } };
    const FontFamily renamed { QStringLiteral("Other"), { face("A"), face("B") } };
    EXPECT_NE(family, reordered);
    EXPECT_NE(family, renamed);
    EXPECT_NE(qHash(family), qHash(reordered));
    EXPECT_NE(qHash(family), qHash(renamed));
}

// Faces sort by slope first (upright before italic), then width ascending, then weight ascending,
// then the style string. Equal keys keep their input order. Weights 0.40000001 and 0.4 count as
// different, so weight decides before the reversed styles can. Styles compare by plain code
// points: the empty style comes first, and "Bold", "Book", "Regular" come before "bold".
// Canonically equivalent forms of "Léger" compare equal and stay in input order.
TEST(FontFamily, sortedFacesOrdersSlopeWidthWeightThenStyle)
{
    const struct {
        const char* what;
        QList<FontRecord> faces;
        QStringList expected;
    } cases[] = {
        { "empty", {}, {} },
        { "one face", { face("Only") }, { "Only" } },
        { "upright Black before Italic Thin", { face("ThinItalic", -0.8, true), face("Black", 0.8) },
            { "Black", "ThinItalic" } },
        { "width before weight", { face("Light", -0.4, false, 0), face("CondensedBold", 0.4, false, -0.2) },
            { "CondensedBold", "Light" } },
        { "weight exactly, no tolerance", { face("B", 0.40000001, false, 0, "A"), face("A", 0.4, false, 0, "B") },
            { "A", "B" } },
        { "style in plain order",
            { face("bold", 0, false, 0, "bold"), face("Regular", 0, false, 0, "Regular"),
                face("Book", 0, false, 0, "Book"), face("Bold", 0, false, 0, "Bold"), face("Empty", 0, false, 0, "") },
            { "Empty", "Bold", "Book", "Regular", "bold" } },
        { "equal keys keep face order",
            { face("Second", 0, false, 0, "Regular"), face("First", 0, false, 0, "Regular") }, { "Second", "First" } },
        { "canonically equivalent styles are equal",
            { face("Decomposed", 0, false, 0, QStringLiteral("Le\u0301ger")),
                face("Composed", 0, false, 0, QStringLiteral("L\u00e9ger")) },
            { "Decomposed", "Composed" } },
    };
    for (const auto& c : cases) {
        const FontFamily family { QStringLiteral("Family"), c.faces };
        EXPECT_EQ(names(family.sortedFaces()), c.expected) << c.what;
        // Sorting twice gives the same list, and the family's own faces keep their input order.
        EXPECT_EQ(family.sortedFaces(), family.sortedFaces()) << c.what;
        EXPECT_EQ(family.faces, c.faces) << c.what;
    }
}

TEST(FontFamily, groupingSortsFamiliesLocalizedAndKeepsFaceOrder)
{
    // No records give no families.
    EXPECT_TRUE(FontIndexer::groupIntoFamilies({}).isEmpty());

    // The Bodoni faces sit at positions 1, 4 and 5, so grouping must gather them across the list
    // in input order. Families sort case-insensitively with numbers by value: "avenir" comes
    // first, and "Font 2" precedes "Font 10". This order holds in both languages.
    const QList<FontRecord> records {
        inFamily("Font 10", "F10"),
        inFamily("Bodoni", "Bodoni-1"),
        inFamily("Font 2", "F2"),
        inFamily("avenir", "avenir-1"),
        inFamily("Bodoni", "Bodoni-2"),
        inFamily("Bodoni", "Bodoni-3"),
    };
    for (const auto language : { Localization::Language::French, Localization::Language::English }) {
        Localization::setInterfaceLanguage(language);
        const QList<FontFamily> families = FontIndexer::groupIntoFamilies(records);
        EXPECT_EQ(names(families), (QStringList { "avenir", "Bodoni", "Font 2", "Font 10" }));
        ASSERT_EQ(families.size(), 4);
        EXPECT_EQ(names(families[1].faces), (QStringList { "Bodoni-1", "Bodoni-2", "Bodoni-3" }));
    }
    // Leaves the language at French, so that later tests don't run under the English set by the
    // loop's last pass.
    Localization::setInterfaceLanguage(Localization::Language::French);
}

TEST(FontFamily, groupingSeparatesCaseButJoinsCanonicallyEquivalentNames)
{
    // "Inter" and "inter" stay two families. The faces named "Inter" join, wherever they occur.
    const QList<FontFamily> byCase = FontIndexer::groupIntoFamilies(
        { inFamily("Inter", "Inter-Regular"), inFamily("inter", "inter-Regular"), inFamily("Inter", "Inter-Bold") });
    ASSERT_EQ(byCase.size(), 2);
    // The two names compare equal case-insensitively, so the stable sort keeps the order of first meeting.
    EXPECT_EQ(
        byCase[0], (FontFamily { "Inter", { inFamily("Inter", "Inter-Regular"), inFamily("Inter", "Inter-Bold") } }));
    EXPECT_EQ(byCase[1], (FontFamily { "inter", { inFamily("inter", "inter-Regular") } }));

    // The decomposed and precomposed "Café" join into one family, named in the form met first.
    // Plain "Cafe" stays apart and sorts before it.
    const QList<FontFamily> byAccent
        = FontIndexer::groupIntoFamilies({ inFamily(QStringLiteral("Cafe\u0301"), "Decomposed"),
            inFamily(QStringLiteral("Caf\u00e9"), "Composed"), inFamily(QStringLiteral("Cafe"), "Plain") });
    ASSERT_EQ(byAccent.size(), 2);
    EXPECT_EQ(names(byAccent), (QStringList { QStringLiteral("Cafe"), QStringLiteral("Cafe\u0301") }));
    EXPECT_EQ(names(byAccent[1].faces), (QStringList { "Decomposed", "Composed" }));
}

// Positions read back from a store stand for the grouping only when they describe it: the families made
// from them are then the grouping's own, and anything else is refused.
TEST(FontFamily, familiesAtTakesOnlyPositionsThatDescribeAGroupingOfTheRecords)
{
    // Beta's faces are at 0 and 2, Alpha's at 1, and the two forms of Café at 3 and 4.
    const QList<FontRecord> records { inFamily(QStringLiteral("Beta"), QStringLiteral("B-1")),
        inFamily(QStringLiteral("Alpha"), QStringLiteral("A-1")),
        inFamily(QStringLiteral("Beta"), QStringLiteral("B-2")),
        inFamily(QStringLiteral("Cafe\u0301"), QStringLiteral("C-1")),
        inFamily(QStringLiteral("Caf\u00e9"), QStringLiteral("C-2")) };
    // groupPositions gives each family's name and its record indices in input order, with families
    // in grouping order.
    const QList<FontIndexer::FamilyPositions> grouped = FontIndexer::groupPositions(records);
    ASSERT_EQ(grouped,
        (QList<FontIndexer::FamilyPositions> { { QStringLiteral("Alpha"), { 1 } }, { QStringLiteral("Beta"), { 0, 2 } },
            { QStringLiteral("Cafe\u0301"), { 3, 4 } } }));
    ASSERT_EQ(FontIndexer::familiesAt(grouped, records), FontIndexer::groupIntoFamilies(records));

    // Each refused case breaks one rule that the accepted positions keep: every index lies within
    // the records, each record appears exactly once, indices rise within a family, all faces of a
    // family share it, the name is exactly the first face's family as written (an equivalent
    // composed form is refused), and no family is empty.
    const struct {
        const char* what;
        QList<FontIndexer::FamilyPositions> positions;
    } refused[] = {
        { "a position past the records", { { "Alpha", { 1 } }, { "Beta", { 0, 2 } }, { "Cafe\u0301", { 3, 5 } } } },
        { "a negative position", { { "Alpha", { -1, 1 } }, { "Beta", { 0, 2 } }, { "Cafe\u0301", { 3, 4 } } } },
        { "a record left out", { { "Alpha", { 1 } }, { "Beta", { 0 } }, { "Cafe\u0301", { 3, 4 } } } },
        { "a record in two families", { { "Alpha", { 1 } }, { "Beta", { 0, 2 } }, { "Cafe\u0301", { 2, 3, 4 } } } },
        { "faces out of their order", { { "Alpha", { 1 } }, { "Beta", { 2, 0 } }, { "Cafe\u0301", { 3, 4 } } } },
        { "a face of another family", { { "Alpha", { 1, 2 } }, { "Beta", { 0 } }, { "Cafe\u0301", { 3, 4 } } } },
        { "a name the first face does not carry",
            { { "Alpha", { 1 } }, { "Beta", { 0, 2 } }, { "Caf\u00e9", { 3, 4 } } } },
        { "a family without faces",
            { { "Alpha", { 1 } }, { "Beta", { 0, 2 } }, { "Cafe\u0301", { 3, 4 } }, { "Delta", {} } } },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(FontIndexer::familiesAt(c.positions, records));
    }
}

// A large library's faces are copied in parts at once: every family still gets its own faces, in order.
TEST(FontFamily, familiesAtOfALargeLibraryAreTheGroupingsOwn)
{
    // 7500 records with the family number cycling fastest, so family k has its faces at k, 2500 +
    // k and 5000 + k.
    QList<FontRecord> records;
    for (int face = 0; face < 3; ++face) {
        for (int family = 0; family < 2500; ++family)
            records.append(
                inFamily(QStringLiteral("Family %1").arg(family), QStringLiteral("F%1-%2").arg(family).arg(face)));
    }
    const QList<FontIndexer::FamilyPositions> positions = FontIndexer::groupPositions(records);
    const std::optional<QList<FontFamily>> families = FontIndexer::familiesAt(positions, records);
    ASSERT_TRUE(families);
    ASSERT_EQ(families->size(), 2500);
    for (qsizetype i = 0; i < families->size(); ++i) {
        const FontFamily& family = families->at(i);
        ASSERT_EQ(family.name, positions[i].name);
        // Takes the number after the space, e.g. "17" from "Family 17", to rebuild the expected
        // PostScript names F17-0, F17-1 and F17-2 in face order.
        const QString number = family.name.section(QLatin1Char(' '), 1);
        EXPECT_EQ(names(family.faces),
            QStringList({ QStringLiteral("F%1-0").arg(number), QStringLiteral("F%1-1").arg(number),
                QStringLiteral("F%1-2").arg(number) }));
    }
}
