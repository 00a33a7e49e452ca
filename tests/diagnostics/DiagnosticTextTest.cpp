/*
 * Checks the text forms written into diagnostic files: numbers, points and rectangles, sidebar
 * selections, and the three-line state report that the capture scenarios compare line for line.
 */
#include "diagnostics/DiagnosticText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Numbers use the shortest text that reads back to the same double and keep .0 on whole values.
// Very large or very small values switch to exponent form, and infinities are written as inf and
// -inf.
TEST(DiagnosticText, numbersAreShortestRoundTripWithWholeNumbersKeepingAZero)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 0.0, "0.0" },
        { -0.0, "-0.0" },
        { 860.0, "860.0" },
        { 12.5, "12.5" },
        { -3.0, "-3.0" },
        { 0.1, "0.1" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 1.0 / 3.0, "0.3333333333333333" },
        { 1e16, "1e+16" },
        { 5e-324, "5e-324" },
        { std::numeric_limits<double>::infinity(), "inf" },
        { -std::numeric_limits<double>::infinity(), "-inf" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(DiagnosticText::number(row.value), QString::fromLatin1(row.text)) << row.text;
    // Points and rectangles wrap those numbers in parentheses, separated by a comma and a space.
    EXPECT_EQ(DiagnosticText::point(QPointF(100, 820)), "(100.0, 820.0)");
    EXPECT_EQ(DiagnosticText::rect(QRectF(0, 860, 12.5, 40)), "(0.0, 860.0, 12.5, 40.0)");
}

TEST(DiagnosticText, selectionsAreWrittenAsTheirCaseNames)
{
    const struct {
        SidebarSelection selection;
        const char* text;
    } cases[] = {
        { SidebarSelection::all(), "all" },
        { SidebarSelection::favorites(), "favorites" },
        { SidebarSelection::recents(), "recents" },
        { SidebarSelection::variable(), "variable" },
        { SidebarSelection::color(), "color" },
        { SidebarSelection::duplicates(), "duplicates" },
        { SidebarSelection::adobeFonts(), "adobeFonts" },
        { SidebarSelection::googleFonts(), "googleFonts" },
        { SidebarSelection::classification(FontClass::serif), "classification(Glyphora.FontClass.serif)" },
        { SidebarSelection::classification(FontClass::unknown), "classification(Glyphora.FontClass.unknown)" },
        { SidebarSelection::collection("A1B2"), "collection(\"A1B2\")" },
        { SidebarSelection::folder("/home/u/Polices"), "folder(\"/home/u/Polices\")" },
        { SidebarSelection::tag("titres \"gras\""), "tag(\"titres \\\"gras\\\"\")" },
        { SidebarSelection::smart("a\\b\nc\rd\te"), "smart(\"a\\\\b\\nc\\rd\\te\")" },
        { SidebarSelection::tag(QString("x") + QChar(0) + QChar(0x1B) + QChar(0x7F) + "é"),
            "tag(\"x\\0\\u{1B}\\u{7F}é\")" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(DiagnosticText::selection(row.selection), QString::fromUtf8(row.text)) << row.text;
}

// A missing family on either side is written as a dash, and each of the three lines ends with a
// newline.
TEST(DiagnosticText, stateReportHasThreeLinesWithADashForNoFamily)
{
    EXPECT_EQ(DiagnosticText::stateReport(SidebarSelection::googleFonts(), std::nullopt, std::nullopt),
        "section=googleFonts\nbibliotheque=-\ngoogle=-\n");
    EXPECT_EQ(DiagnosticText::stateReport(SidebarSelection::all(), QString("Probe Beta"), QString("Roboto")),
        "section=all\nbibliotheque=Probe Beta\ngoogle=Roboto\n");
}

} // namespace
