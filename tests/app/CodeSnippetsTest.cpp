/*
 * Checks the CSS and SwiftUI text that CodeSnippets builds from font records. It covers a six-line
 * @font-face rule per face and a font-family declaration whose generic keyword comes from the
 * family's representative face. It also covers a SwiftUI .font modifier at a fixed size, and the
 * quoting that keeps names read from font files inside their string literals. Faces are written as
 * library_test::Face values and turned into FontRecord values by the test support helpers before
 * each call.
 */
#include "app/CodeSnippets.h"

#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

using library_test::Face;
using library_test::record;

namespace {

// Takes the family name from the first record, so the list must not be empty; every face passed in
// is kept as a member of the family.
FontFamily familyOf(const QList<Face>& faces)
{
    const QList<FontRecord> records = library_test::records(faces);
    return { records.first().family, records };
}

TEST(CodeSnippets, fontFaceRuleIsSixLinesWithWeightAndStyle)
{
    struct Case {
        const char* name;
        Face face;
        QString expected;
    };
    // The first case sets neither cssWeight nor italic, so it pins the defaults of Face to weight
    // 400 and style normal.
    const Case cases[] = {
        { "upright regular", { .family = QStringLiteral("Inter"), .postScriptName = QStringLiteral("Inter-Regular") },
            QStringLiteral("@font-face {\n  font-family: \"Inter\";\n  src: local(\"Inter-Regular\");\n"
                           "  font-weight: 400;\n  font-style: normal;\n}") },
        { "bold italic",
            { .family = QStringLiteral("Inter"),
                .postScriptName = QStringLiteral("Inter-BoldItalic"),
                .cssWeight = 700,
                .italic = true },
            QStringLiteral("@font-face {\n  font-family: \"Inter\";\n  src: local(\"Inter-BoldItalic\");\n"
                           "  font-weight: 700;\n  font-style: italic;\n}") },
        { "thin", { .family = QStringLiteral("Hair"), .postScriptName = QStringLiteral("Hair-Thin"), .cssWeight = 100 },
            QStringLiteral("@font-face {\n  font-family: \"Hair\";\n  src: local(\"Hair-Thin\");\n"
                           "  font-weight: 100;\n  font-style: normal;\n}") },
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case name, since all cases share one
        // assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodeSnippets::cssFontFace(record(c.face)), c.expected);
    }
}

TEST(CodeSnippets, familyDeclarationTakesTheGenericKeywordOfTheRepresentativeFace)
{
    struct Case {
        FontClass classification;
        const char* keyword;
    };
    // unknown falls back to sans-serif, slab joins serif, and display and decorative both map to
    // cursive.
    const Case cases[] = {
        { FontClass::sans, "sans-serif" },
        { FontClass::unknown, "sans-serif" },
        { FontClass::serif, "serif" },
        { FontClass::slab, "serif" },
        { FontClass::mono, "monospace" },
        { FontClass::script, "cursive" },
        { FontClass::display, "cursive" },
        { FontClass::decorative, "cursive" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FontClasses::raw(c.classification));
        // The bold face comes first but the regular one represents the family.
        const FontFamily family = familyOf({
            { .family = QStringLiteral("Mixte"),
                .style = QStringLiteral("Bold"),
                .cssWeight = 700,
                .classification = FontClass::decorative },
            { .family = QStringLiteral("Mixte"), .classification = c.classification },
        });
        // The bold face is decorative and would yield cursive. Each non-cursive expectation
        // therefore proves the keyword follows the regular face and not list order.
        EXPECT_EQ(CodeSnippets::cssFamily(family),
            QStringLiteral("font-family: \"Mixte\", ") + QLatin1String(c.keyword) + QLatin1Char(';'));
    }
}

TEST(CodeSnippets, namesFromFontFilesStayInsideTheirStrings)
{
    // A family name built to close the string and add rules of its own.
    const Face hostile { .family = QStringLiteral("x\"; } body { color: red; } a\\b"),
        .postScriptName = QStringLiteral("Quote\"Back\\slash\nLine") };
    const FontRecord face = record(hostile);
    // In CSS a quote or backslash gains a leading backslash. A newline becomes the hex escape \0a
    // followed by one space, which ends the escape so the next character is not read as a hex
    // digit.
    EXPECT_EQ(CodeSnippets::cssFontFace(face),
        QStringLiteral("@font-face {\n  font-family: \"x\\\"; } body { color: red; } a\\\\b\";\n"
                       "  src: local(\"Quote\\\"Back\\\\slash\\0a Line\");\n"
                       "  font-weight: 400;\n  font-style: normal;\n}"));
    EXPECT_EQ(CodeSnippets::cssFamily({ face.family, { face } }),
        QStringLiteral("font-family: \"x\\\"; } body { color: red; } a\\\\b\", sans-serif;"));
    EXPECT_EQ(CodeSnippets::swiftUIFont(face),
        QStringLiteral(".font(.custom(\"Quote\\\"Back\\\\slash\\u{0a}Line\", size: 17))"));

    struct Case {
        QString text;
        QString css;
        QString swift;
    };
    // Non-ASCII text passes through unescaped, tab and DEL become hex escapes, and a null QString
    // yields an empty literal. The "\x7f" "c" split stops the C++ hex escape from swallowing the
    // c.
    const Case cases[] = {
        { QStringLiteral("Helvetica Neue"), QStringLiteral("\"Helvetica Neue\""),
            QStringLiteral("\"Helvetica Neue\"") },
        { QStringLiteral("Çà & «ü» 日本 😀"), QStringLiteral("\"Çà & «ü» 日本 😀\""),
            QStringLiteral("\"Çà & «ü» 日本 😀\"") },
        { QStringLiteral("a\tb\x7f"
                         "c"),
            QStringLiteral("\"a\\09 b\\7f c\""), QStringLiteral("\"a\\u{09}b\\u{7f}c\"") },
        { QString(), QStringLiteral("\"\""), QStringLiteral("\"\"") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeSnippets::cssString(c.text), c.css);
        EXPECT_EQ(CodeSnippets::swiftString(c.text), c.swift);
    }
}

TEST(CodeSnippets, swiftUIFontNamesTheFaceAtSizeSeventeen)
{
    // The size stays 17 whatever the face, and the family name does not appear in the output.
    EXPECT_EQ(CodeSnippets::swiftUIFont(
                  record({ .family = QStringLiteral("Inter"), .postScriptName = QStringLiteral("Inter-Regular") })),
        QStringLiteral(".font(.custom(\"Inter-Regular\", size: 17))"));
}

} // namespace
