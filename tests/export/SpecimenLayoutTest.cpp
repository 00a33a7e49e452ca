#include "export/SpecimenExporter.h"

#include "core/RecordFace.h"
#include "core/ScriptCoverage.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <cmath>
#include <ostream>

namespace {

// A canvas with made-up, exact metrics: each block style has a fixed height (the family name's can be
// set per test), and every face has an ascent of 0.8 and a descent of 0.2 times its size. It records what
// the layout asks it to draw.
class FakeCanvas final : public SpecimenCanvas {
public:
    struct Block {
        QString text;
        BlockStyle style;
        QRectF rect;
    };
    struct Line {
        QString text;
        QString face;
        double size;
        QPointF baseline;
        double maxWidth;
    };

    double familyNameHeight = 30;

    double blockHeight(const QString&, BlockStyle style, double width) override
    {
        EXPECT_DOUBLE_EQ(width, 499);
        switch (style) {
        case BlockStyle::familyName:
            return familyNameHeight;
        case BlockStyle::metadata:
            return 12;
        case BlockStyle::heading:
            return 10;
        case BlockStyle::footer:
            return 9;
        }
        return 0;
    }

    void drawBlock(const QString& text, BlockStyle style, const QRectF& rect) override
    {
        blocks.push_back({ text, style, rect });
    }

    LineMetrics lineMetrics(const FontRecord&, double size) override { return { size * 0.8, size * 0.2 }; }

    void drawLine(const QString& text, const FontRecord& face, double size, QPointF baseline, double maxWidth) override
    {
        lines.push_back({ text, face.postScriptName, size, baseline, maxWidth });
    }

    bool reads(const FontRecord& face) override { return !unreadable.contains(face.postScriptName); }

    QSet<QString> unreadable; // faces whose file no longer reads

    std::vector<Line> linesOfSize(double size) const
    {
        std::vector<Line> result;
        for (const Line& line : lines) {
            if (line.size == size)
                result.push_back(line);
        }
        return result;
    }

    bool hasHeading(const QString& text) const
    {
        return std::any_of(blocks.begin(), blocks.end(),
            [&](const Block& block) { return block.style == BlockStyle::heading && block.text == text; });
    }

    std::vector<Block> blocks;
    std::vector<Line> lines;
};

FontRecord face(const QString& postScriptName, const QString& style, double weight = 0, bool italic = false)
{
    FontRecord record;
    record.postScriptName = postScriptName;
    record.family = QStringLiteral("Famille");
    record.style = style;
    record.weight = weight;
    record.isItalic = italic;
    record.classification = FontClass::serif;
    return record;
}

FontFamily threeFaces()
{
    return { QStringLiteral("Famille"),
        { face(QStringLiteral("Famille-Bold"), QStringLiteral("Bold"), 0.6),
            face(QStringLiteral("Famille-Regular"), QStringLiteral("Regular")),
            face(QStringLiteral("Famille-Italic"), QStringLiteral("Italic"), 0, true) } };
}

const QString kWaterfall = QStringLiteral("CASCADE");
const QString kCharacterSet = QStringLiteral("JEU DE CARACTÈRES");
const QString kWeights = QStringLiteral("GRAISSES");
const QString kHamburg = QStringLiteral(" — Hamburgefonstiv");

} // namespace

// With room for everything, the page is set top-down at exactly these positions (y up, in points).
TEST(SpecimenLayout, pageSetsEverySectionAtItsPosition)
{
    FakeCanvas canvas;
    SpecimenExporter::draw(threeFaces(), canvas, SpecimenExporter::Options {});

    ASSERT_EQ(canvas.blocks.size(), 6u);
    const std::vector<std::pair<QString, QRectF>> blocks {
        { QStringLiteral("Famille"), QRectF(48, 764, 499, 30) },
        { SpecimenExporter::metadataLine(threeFaces()), QRectF(48, 749, 499, 12) },
        { kWaterfall, QRectF(48, 661, 499, 10) },
        { kCharacterSet, QRectF(48, 371, 499, 10) },
        { kWeights, QRectF(48, 264, 499, 10) },
        { QStringLiteral("Famille-Regular"), QRectF(48, 28, 499, 14) },
    };
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(canvas.blocks[i].text, blocks[i].first) << i;
        EXPECT_EQ(canvas.blocks[i].rect, blocks[i].second) << i;
    }
    EXPECT_EQ(canvas.blocks.back().style, SpecimenCanvas::BlockStyle::footer);

    struct Expected {
        QString text;
        QString face;
        double size;
        double baseline;
    };
    const QString sample = QStringLiteral("Sablewick Studio");
    const std::vector<Expected> lines {
        { sample, "Famille-Regular", 30, 703 },
        { sample, "Famille-Regular", 10, 645 },
        { sample, "Famille-Regular", 14, 625.8 },
        { sample, "Famille-Regular", 18, 602.6 },
        { sample, "Famille-Regular", 24, 573.8 },
        { sample, "Famille-Regular", 36, 534.2 },
        { sample, "Famille-Regular", 48, 482.6 },
        { sample, "Famille-Regular", 64, 415.8 },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "Famille-Regular", 15, 351 },
        { "abcdefghijklmnopqrstuvwxyz", "Famille-Regular", 15, 333 },
        { "0123456789  &@#$€£  .,;:!?  «»“”—–", "Famille-Regular", 15, 315 },
        { "àâäçéèêëîïôöùûüÿœæ ÀÂÇÉÈÊËÎÏÔÖÙÛÜŸŒÆ", "Famille-Regular", 15, 297 },
        // Upright before italic, then by weight.
        { "Regular" + kHamburg, "Famille-Regular", 15, 244 },
        { "Bold" + kHamburg, "Famille-Bold", 15, 224 },
        { "Italic" + kHamburg, "Famille-Italic", 15, 204 },
    };
    ASSERT_EQ(canvas.lines.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FakeCanvas::Line& line = canvas.lines[i];
        EXPECT_EQ(line.text, lines[i].text) << i;
        EXPECT_EQ(line.face, lines[i].face) << i;
        EXPECT_EQ(line.size, lines[i].size) << i;
        EXPECT_NEAR(line.baseline.y(), lines[i].baseline, 1e-9) << i;
        EXPECT_EQ(line.baseline.x(), 48) << i;
        EXPECT_EQ(line.maxWidth, 499) << i;
    }
}

// The family name's height moves the cursor; each section tests it strictly, so a cursor standing exactly
// on a threshold (198 before a waterfall line, 168 before the character set, 108 before the weights, 74
// before a weight line) sets nothing there. With a family name h points high the cursor stands at 683 − h
// before the first waterfall line, and at 667 − h after a waterfall that set no line. Styles left out are
// counted below the list (12 points, kept above the bottom margin at 48): when not every style fits, the
// list stops 12 points higher, at 86, to leave the count its room.
TEST(SpecimenLayout, sectionsGiveWayStrictlyAtTheirThresholdsAndLeftOutStylesAreCounted_mendedSilentDrop)
{
    struct Case {
        double familyNameHeight;
        std::size_t waterfallLines;
        bool characterSet;
        bool weights;
        std::size_t weightLines;
        int leftOut; // the count of the line below the list; 0: no such line
    };
    const Case cases[] = {
        { 30, 7, true, true, 3, 0 }, { 484, 1, false, true, 3, 0 }, // cursor 199 before the first waterfall line
        { 485, 0, true, false, 0, 3 }, // exactly 198: the heading stands alone; 75 after the character set
        { 498, 0, true, false, 0, 3 }, // 169 before the character set, 62 after it
        { 499, 0, false, true, 3, 0 }, // exactly 168
        { 520, 0, false, true, 3, 0 }, // weight lines from 129, 109 and 89: all fit, no count
        { 540, 0, false, true, 2, 1 }, // from 109, 89; the third (69) does not fit
        { 554, 0, false, true, 1, 2 }, // from 95; 75 would fit alone, not with the count below
        { 555, 0, false, true, 1, 2 }, // the second would start exactly at 74
        { 558, 0, false, true, 1, 2 }, // 109 before the weights
        { 559, 0, false, false, 0, 3 }, // exactly 108: no list, the count alone
        { 900, 0, false, false, 0, 0 }, // a name wrapping far below the margin: no room for anything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.familyNameHeight);
        FakeCanvas canvas;
        canvas.familyNameHeight = c.familyNameHeight;
        SpecimenExporter::draw(threeFaces(), canvas, SpecimenExporter::Options {});

        std::size_t waterfall = 0;
        for (const double size : { 10.0, 14.0, 18.0, 24.0, 36.0, 48.0, 64.0 })
            waterfall += canvas.linesOfSize(size).size();
        EXPECT_EQ(waterfall, c.waterfallLines);
        EXPECT_TRUE(canvas.hasHeading(kWaterfall));
        EXPECT_EQ(canvas.hasHeading(kCharacterSet), c.characterSet);
        EXPECT_EQ(canvas.hasHeading(kWeights), c.weights);
        std::size_t weightLines = 0;
        double lowest = 1000;
        for (const FakeCanvas::Line& line : canvas.lines) {
            if (line.text.endsWith(kHamburg)) {
                ++weightLines;
                EXPECT_GT(line.baseline.y() + 0.8 * line.size, 74);
                lowest = std::min(lowest, line.baseline.y() - 0.2 * line.size);
            }
        }
        EXPECT_EQ(weightLines, c.weightLines);
        // The sample line is set wherever the cursor stands.
        EXPECT_EQ(canvas.linesOfSize(30).size(), 1u);
        // Once begun, the character set sets all four lines.
        EXPECT_EQ(canvas.linesOfSize(15).size() - weightLines, c.characterSet ? 4u : 0u);
        ASSERT_FALSE(canvas.blocks.empty());
        EXPECT_EQ(canvas.blocks.back().rect, QRectF(48, 28, 499, 14));
        EXPECT_EQ(canvas.blocks.back().text, QStringLiteral("Famille-Regular"));
        std::vector<FakeCanvas::Block> notes;
        for (const FakeCanvas::Block& block : canvas.blocks) {
            if (block.text.contains(QStringLiteral("ne tien")))
                notes.push_back(block);
        }
        ASSERT_EQ(notes.size(), c.leftOut > 0 ? 1u : 0u);
        if (c.leftOut > 0) {
            EXPECT_EQ(notes[0].text,
                c.leftOut == 1 ? QStringLiteral("1 graisse ne tient pas sur cette page.")
                               : QStringLiteral("%1 graisses ne tiennent pas sur cette page.").arg(c.leftOut));
            EXPECT_EQ(notes[0].style, SpecimenCanvas::BlockStyle::metadata);
            // Below the list, above the bottom margin.
            EXPECT_LE(notes[0].rect.bottom(), lowest);
            EXPECT_GE(notes[0].rect.y(), 48);
        }
    }
}

TEST(SpecimenLayout, withEveryFlagOffThePageHoldsNameSampleAndFooter)
{
    SpecimenExporter::Options options;
    options.includeWaterfall = false;
    options.includeAlphabet = false;
    options.includeAllWeights = false;
    options.includeMetadata = false;
    FakeCanvas canvas;
    SpecimenExporter::draw(threeFaces(), canvas, options);

    ASSERT_EQ(canvas.blocks.size(), 2u);
    EXPECT_EQ(canvas.blocks[0].style, SpecimenCanvas::BlockStyle::familyName);
    EXPECT_EQ(canvas.blocks[1].style, SpecimenCanvas::BlockStyle::footer);
    EXPECT_EQ(canvas.blocks[1].rect, QRectF(48, 28, 499, 14));
    ASSERT_EQ(canvas.lines.size(), 1u);
    // 3 points below the name's block, then the ascent.
    EXPECT_DOUBLE_EQ(canvas.lines[0].baseline.y(), 794 - 30 - 3 - 24);
}

TEST(SpecimenLayout, singleFaceFamilyHasNoWeightsAndAnEmptyStyleReadsRegular)
{
    FakeCanvas canvas;
    SpecimenExporter::draw({ QStringLiteral("Solo"), { face(QStringLiteral("Solo"), QString()) } }, canvas, {});
    EXPECT_FALSE(canvas.hasHeading(kWeights));

    FakeCanvas pair;
    SpecimenExporter::draw({ QStringLiteral("Pair"),
                               { face(QStringLiteral("Pair"), QString()),
                                   face(QStringLiteral("Pair-Bold"), QStringLiteral("Bold"), 0.6) } },
        pair, {});
    ASSERT_TRUE(pair.hasHeading(kWeights));
    EXPECT_EQ(pair.lines[pair.lines.size() - 2].text, "Regular" + kHamburg);
}

TEST(SpecimenLayout, metadataLineJoinsItsParts)
{
    const QString latin = ScriptCoverage::all().at(0).id;
    ASSERT_GE(ScriptCoverage::all().size(), 3);
    struct Case {
        const char* name;
        QList<FontRecord> faces;
        QString expected;
    };
    auto with = [](FontRecord record, std::optional<QString> foundry, quint64 mask) {
        record.foundry = std::move(foundry);
        record.scriptMask = mask;
        return record;
    };
    const FontRecord regular = face(QStringLiteral("F-Regular"), QStringLiteral("Regular"));
    const FontRecord bold = face(QStringLiteral("F-Bold"), QStringLiteral("Bold"), 0.6);
    const Case cases[] = {
        { "one face, no foundry, no coverage", { with(regular, std::nullopt, 0) }, "Serif  ·  1 graisse" },
        { "an empty foundry counts as none", { with(regular, QString(), 0) }, "Serif  ·  1 graisse" },
        { "foundry of the representative face", { with(bold, "Other", 0), with(regular, "Fonderie", 1) },
            "Serif  ·  Fonderie  ·  2 graisses  ·  1 langue" },
        // Rows 0 and 1 on one face, rows 1 and 2 on the other: three rows, the shared one counted once.
        { "languages of all faces together", { with(regular, std::nullopt, 0b011), with(bold, std::nullopt, 0b110) },
            "Serif  ·  2 graisses  ·  3 langues" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpecimenExporter::metadataLine({ QStringLiteral("F"), c.faces }), c.expected);
    }
}

TEST(SpecimenExporter, sampleTextReplacesTheDefaultWhenItHoldsACharacter)
{
    EXPECT_EQ(SpecimenExporter::optionsFor(QString()).sampleText, QStringLiteral("Sablewick Studio"));
    EXPECT_EQ(SpecimenExporter::optionsFor(QStringLiteral(" ")).sampleText, QStringLiteral(" "));
    EXPECT_EQ(SpecimenExporter::optionsFor(QStringLiteral("Hé")).sampleText, QStringLiteral("Hé"));
    const SpecimenExporter::Options options;
    EXPECT_EQ(options.pageSize, QSizeF(595, 842));
    EXPECT_EQ(options.margin, 48);
}

TEST(SpecimenExporter, outputKindFollowsTheLastExtensionInAnyCase)
{
    using Kind = SpecimenExporter::OutputKind;
    const std::pair<const char*, Kind> cases[] = {
        { "/tmp/a.png", Kind::png },
        { "/tmp/a.PNG", Kind::png },
        { "/tmp/a.Png", Kind::png },
        { "/tmp/a.pdf", Kind::pdf },
        { "/tmp/a.txt", Kind::pdf },
        { "/tmp/a", Kind::pdf },
        { "/tmp/a.png.pdf", Kind::pdf },
        { "/tmp/a.pdf.png", Kind::png },
        { "/tmp/dossier.png/a", Kind::pdf }, // only the file name's extension counts
        { "/tmp/.png", Kind::png },
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(SpecimenExporter::outputKind(QString::fromUtf8(path)), kind) << path;
}

TEST(SpecimenExporter, proposedNamesAreSafeFileNames)
{
    auto family = [](const QString& name) { return FontFamily { name, { face(name, QStringLiteral("Regular")) } }; };
    struct Case {
        QList<FontFamily> families;
        QString expected;
    };
    const Case cases[] = {
        { {}, QString() },
        { { family("Avenir") }, "Avenir — spécimen" },
        { { family("A"), family("B"), family("C") }, "Spécimen — 3 familles" },
        // A separator would send the file into another folder, a control character gives an odd name.
        { { family(QStringLiteral("AC/DC\u0001Sans")) }, "AC_DC_Sans — spécimen" },
        // A leading dot would hide the file.
        { { family("..Hidden") }, "Hidden — spécimen" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpecimenExporter::proposedName(c.families), c.expected);

    // Cut to the file system's 255 bytes, extension included, at a character boundary.
    const QString longName = SpecimenExporter::proposedName({ family(QString(200, QChar(u'é'))) });
    EXPECT_LE(longName.toUtf8().size() + 4, 255);
    EXPECT_GE(longName.toUtf8().size() + 4, 253);
    EXPECT_TRUE(longName.startsWith(QString(100, QChar(u'é'))));
}

// A font file that broke while the program ran (truncated in place by a sync tool) was exported drawn
// wholly in the fallback face, without a word. A face whose file no longer reads is now left out of the
// page, and a line names its file.
TEST(SpecimenLayout, aFaceWhoseFileNoLongerReadsIsLeftOutWithALine_itWasDrawnInTheFallbackBefore)
{
    struct Case {
        const char* name;
        QSet<QString> unreadable;
    };
    for (const Case& c : { Case { "the representative", { QStringLiteral("Famille-Regular") } },
             Case { "another face", { QStringLiteral("Famille-Bold") } },
             Case { "every face",
                 { QStringLiteral("Famille-Regular"), QStringLiteral("Famille-Bold"),
                     QStringLiteral("Famille-Italic") } } }) {
        SCOPED_TRACE(c.name);
        FontFamily family = threeFaces();
        for (FontRecord& record : family.faces)
            record.filePath = QStringLiteral("/polices/") + record.postScriptName + QStringLiteral(".otf");
        FakeCanvas canvas;
        canvas.unreadable = c.unreadable;
        SpecimenExporter::draw(family, canvas, SpecimenExporter::Options {});

        for (const FakeCanvas::Line& line : canvas.lines)
            EXPECT_FALSE(c.unreadable.contains(line.face)) << line.text.toStdString();
        for (const FontRecord& record : std::as_const(family.faces)) {
            const QString said = RecordFace::noLongerReadsText(record);
            const bool found = std::any_of(canvas.blocks.begin(), canvas.blocks.end(),
                [&](const FakeCanvas::Block& block) { return block.text == said; });
            EXPECT_EQ(found, c.unreadable.contains(record.postScriptName)) << said.toStdString();
        }
    }
}
