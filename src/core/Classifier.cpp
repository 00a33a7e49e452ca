/*
 * Picks a face's class from the first of a fixed series of rules that gives an answer. The rules
 * run in this order: monospace signals, an empty script mask, keyword lists searched in the
 * lower-cased family name, a small Latin-only face, the top four trait bits, and last a
 * measurement of the rendered capital I. The word lists and the Latin mask are function-local
 * statics, built once on first use. The measurement borrows the caller's FreeType face, and two
 * scope guards restore its active size and charmap before returning.
 */
#include "core/Classifier.h"

#include "core/ScriptCoverage.h"

#include FT_SIZES_H

#include <QByteArray>

#include <algorithm>
#include <cstdlib>

namespace Classifier {

namespace {

// Tested against the symbolic traits together with the PANOSE flag as the first rule, so a face
// flagged either way is mono whatever its name says.
constexpr quint32 kMonospaceTrait = 0x400;
// Inclusive: a face with at most 149 glyphs whose script mask is exactly the Latin bit is display,
// but only when no keyword matched first.
constexpr qint64 kSmallGlyphCount = 149;

// "pen " here and "pi " in the decorative list end in a blank on purpose: a word must follow them.
const QStringList& scriptWords()
{
    static const QStringList words {
        QStringLiteral("script"),
        QStringLiteral("hand"),
        QStringLiteral("brush"),
        QStringLiteral("signature"),
        QStringLiteral("calligr"),
        QStringLiteral("cursive"),
        QStringLiteral("written"),
        QStringLiteral("marker"),
        QStringLiteral("pen "),
        QStringLiteral("ink"),
        QStringLiteral("chalk"),
    };
    return words;
}

// These are checked before the mono words, so a family named with "courier" is slab unless its
// traits or PANOSE already made it mono.
const QStringList& slabWords()
{
    static const QStringList words { QStringLiteral("slab"), QStringLiteral("clarendon"), QStringLiteral("rockwell"),
        QStringLiteral("courier") };
    return words;
}

const QStringList& monoWords()
{
    static const QStringList words { QStringLiteral("mono"), QStringLiteral("code"), QStringLiteral("console"),
        QStringLiteral("terminal") };
    return words;
}

const QStringList& displayWords()
{
    static const QStringList words {
        QStringLiteral("display"),
        QStringLiteral("poster"),
        QStringLiteral("headline"),
        QStringLiteral("titling"),
        QStringLiteral("deco"),
        QStringLiteral("stencil"),
        QStringLiteral("shadow"),
        QStringLiteral("outline"),
        QStringLiteral("inline"),
        QStringLiteral("3d"),
    };
    return words;
}

const QStringList& decorativeWords()
{
    static const QStringList words {
        QStringLiteral("dingbat"),
        QStringLiteral("ornament"),
        QStringLiteral("symbol"),
        QStringLiteral("icon"),
        QStringLiteral("emoji"),
        QStringLiteral("wingding"),
        QStringLiteral("pi "),
        QStringLiteral("bats"),
        QStringLiteral("picto"),
    };
    return words;
}

const QStringList& serifWords()
{
    static const QStringList words {
        QStringLiteral("serif"),
        QStringLiteral("times"),
        QStringLiteral("garamond"),
        QStringLiteral("georgia"),
        QStringLiteral("baskerville"),
        QStringLiteral("caslon"),
        QStringLiteral("bodoni"),
        QStringLiteral("didot"),
        QStringLiteral("minion"),
        QStringLiteral("palatino"),
        QStringLiteral("book antiqua"),
        QStringLiteral("cambria"),
        QStringLiteral("constantia"),
        QStringLiteral("utopia"),
        QStringLiteral("charter"),
        QStringLiteral("sabon"),
        QStringLiteral("jenson"),
        QStringLiteral("bembo"),
    };
    return words;
}

const QStringList& sansWords()
{
    static const QStringList words {
        QStringLiteral("sans"),
        QStringLiteral("grotesk"),
        QStringLiteral("grotesque"),
        QStringLiteral("gothic"),
        QStringLiteral("helvetica"),
        QStringLiteral("arial"),
        QStringLiteral("futura"),
        QStringLiteral("univers"),
        QStringLiteral("frutiger"),
        QStringLiteral("avenir"),
        QStringLiteral("inter"),
        QStringLiteral("roboto"),
        QStringLiteral("lato"),
        QStringLiteral("montserrat"),
        QStringLiteral("poppins"),
        QStringLiteral("nunito"),
        QStringLiteral("manrope"),
        QStringLiteral("neue haas"),
    };
    return words;
}

quint64 latinOnlyMask()
{
    // This is the bit ScriptCoverage gives for "latin", or 1 when it has no such name; the
    // language makes the one-time initialisation of this static thread-safe.
    static const quint64 mask = ScriptCoverage::bit(QStringLiteral("latin")).value_or(1);
    return mask;
}

// The stylistic class of the traits (bits 28 to 31); nothing for the unclassified and undefined values.
std::optional<FontClass> stylisticClass(quint32 symbolicTraits)
{
    // Only the top four bits choose the class; the values 0, 6, 11 and 13 to 15 give nothing, and
    // classify then goes on to the measurement.
    switch (symbolicTraits >> 28) {
    case 1: // old-style serifs
    case 2: // transitional serifs
    case 3: // modern serifs
    case 7: // free-form serifs
        return FontClass::serif;
    case 4: // Clarendon serifs
    case 5: // slab serifs
        return FontClass::slab;
    case 8:
        return FontClass::sans;
    case 9: // ornamentals
    case 12: // symbolic
        return FontClass::decorative;
    case 10:
        return FontClass::script;
    default:
        return std::nullopt;
    }
}

constexpr int kBitmapWidth = 96;
constexpr int kBitmapHeight = 128;
constexpr int kPixelsPerEm = 96;
// The pen position, from the bitmap's lower left corner with y up.
constexpr int kPenX = 20;
constexpr int kPenY = 24;
// classFromInkRows needs the first and last inked rows at least 13 rows apart; a shorter glyph is
// unknown.
constexpr int kMinimumInkSpan = 13;

// Keeps the caller's active size: the measurement works on a size of its own, dropped on every path.
class ScopedSize {
public:
    // A fresh size object is made active so that FT_Set_Pixel_Sizes changes it and not the
    // caller's size. If creating or activating it fails, m_size stays null, isValid is false and
    // the destructor has nothing to undo.
    explicit ScopedSize(FT_Face face)
        : m_previous(face->size)
    {
        if (FT_New_Size(face, &m_size) != 0)
            m_size = nullptr;
        else if (FT_Activate_Size(m_size) != 0) {
            FT_Done_Size(m_size);
            m_size = nullptr;
        }
    }
    ~ScopedSize()
    {
        if (!m_size)
            return;
        // A face that had no active size gets none back; the measurement's own size is freed
        // either way.
        if (m_previous)
            FT_Activate_Size(m_previous);
        FT_Done_Size(m_size);
    }
    ScopedSize(const ScopedSize&) = delete;
    ScopedSize& operator=(const ScopedSize&) = delete;
    bool isValid() const { return m_size != nullptr; }

private:
    FT_Size m_previous;
    FT_Size m_size = nullptr;
};

// Same for the selected charmap, which the Unicode lookup of "I" may change.
class ScopedCharmap {
public:
    explicit ScopedCharmap(FT_Face face)
        : m_face(face)
        , m_previous(face->charmap)
    {
    }
    ~ScopedCharmap()
    {
        // Nothing is restored when the face had no charmap or the lookup left it unchanged.
        if (m_previous && m_previous != m_face->charmap)
            FT_Set_Charmap(m_face, m_previous);
    }
    ScopedCharmap(const ScopedCharmap&) = delete;
    ScopedCharmap& operator=(const ScopedCharmap&) = delete;

private:
    FT_Face m_face;
    FT_CharMap m_previous;
};

} // namespace

bool matches(const QString& lowerName, const QStringList& words)
{
    return std::any_of(words.begin(), words.end(),
        [&lowerName](const QString& word) { return lowerName.contains(word, Qt::CaseSensitive); });
}

FontClass classify(FT_Face face, const QString& family, quint32 symbolicTraits, const SFNTReader::OS2Info& os2,
    qint64 glyphCount, quint64 scriptMask)
{
    if ((symbolicTraits & kMonospaceTrait) || os2.isPanoseMonospaced)
        return FontClass::mono;
    // A face covering no script at all is decorative before its name is read.
    if (scriptMask == 0)
        return FontClass::decorative;

    const QString name = family.toLower();
    if (matches(name, scriptWords()))
        return FontClass::script;
    if (matches(name, slabWords()))
        return FontClass::slab;
    if (matches(name, monoWords()))
        return FontClass::mono;
    if (matches(name, displayWords()))
        return FontClass::display;
    if (matches(name, decorativeWords()))
        return FontClass::decorative;
    // A name can match a serif word and still be sans: "pt sans serif" matches "serif", then
    // contains "sans", so it is sans.
    if (matches(name, serifWords()))
        return name.contains(QLatin1String("sans")) ? FontClass::sans : FontClass::serif;
    if (matches(name, sansWords()))
        return FontClass::sans;

    if (glyphCount <= kSmallGlyphCount && scriptMask == latinOnlyMask())
        return FontClass::display;
    if (const auto fromTraits = stylisticClass(symbolicTraits))
        return *fromTraits;
    // The face is used only here, so a null face reaches measuredClass and gives unknown.
    return measuredClass(face);
}

FontClass classFromInkRows(const QList<int>& inkPerRow)
{
    // Rows are scanned top to bottom; top and bottom end as the first and last rows with ink, or
    // stay -1 when no row has any.
    qsizetype top = -1;
    qsizetype bottom = -1;
    for (qsizetype row = 0; row < inkPerRow.size(); ++row) {
        if (inkPerRow[row] > 0) {
            if (top < 0)
                top = row;
            bottom = row;
        }
    }
    // A span of at least 13 also keeps top + 1, bottom - 1 and the middle row inside the list and
    // apart from each other.
    if (top < 0 || bottom - top < kMinimumInkSpan)
        return FontClass::unknown;
    const int a = inkPerRow[top + 1];
    const int b = inkPerRow[bottom - 1];
    const int m = inkPerRow[(top + bottom) / 2];
    if (m < 1)
        return FontClass::unknown;
    // Worked examples: end rows of 30 and 12 over a middle of 10 give 3.0, serif; 18 over 10 gives
    // 1.8, slab; 12 over 10 gives 1.2, sans.
    const double r = static_cast<double>(std::max(a, b)) / m;
    if (r > 2.2)
        return FontClass::serif;
    if (r > 1.35)
        return FontClass::slab;
    return FontClass::sans;
}

FontClass measuredClass(FT_Face face)
{
    if (!face)
        return FontClass::unknown;

    FT_UInt glyph = 0;
    {
        ScopedCharmap charmap(face);
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0)
            glyph = FT_Get_Char_Index(face, U'I');
    }
    if (glyph == 0)
        return FontClass::unknown;

    ScopedSize size(face);
    if (!size.isValid() || FT_Set_Pixel_Sizes(face, kPixelsPerEm, kPixelsPerEm) != 0)
        return FontClass::unknown;
    // Outlines only and unhinted, as an unhinted rasteriser draws them at this size.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0
        || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return FontClass::unknown;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& coverage = slot->bitmap;
    // Only 8-bit grey coverage is read; any other pixel mode is unknown.
    if (coverage.pixel_mode != FT_PIXEL_MODE_GRAY)
        return FontClass::unknown;

    // White page with the glyph drawn in black over it; the first row in memory is the top of the picture.
    // Only the part of the glyph that falls on the page is visited.
    QByteArray page(kBitmapWidth * kBitmapHeight, char(0xFF));
    const int originX = kPenX + slot->bitmap_left;
    // In top-down rows the baseline is row 104, so a bitmap_top of 70 puts the glyph's first row
    // at row 34.
    const int originY = (kBitmapHeight - kPenY) - slot->bitmap_top;
    const int rows = static_cast<int>(coverage.rows);
    const int columns = static_cast<int>(coverage.width);
    const int pitch = std::abs(coverage.pitch);
    // This scales coverage to 0–255. With 256 grey levels the divisor is 255 and alpha equals the
    // coverage byte; the floor of 1 avoids dividing by zero.
    const int levels = std::max(coverage.num_grays - 1, 1);
    // Both loops clip to the page, so any coverage past an edge is skipped.
    for (int y = std::max(originY, 0); y < std::min(originY + rows, kBitmapHeight); ++y) {
        const int row = y - originY;
        // A negative pitch stores the bottom row first.
        const int memoryRow = coverage.pitch < 0 ? rows - 1 - row : row;
        const unsigned char* source = coverage.buffer + static_cast<ptrdiff_t>(memoryRow) * pitch;
        for (int x = std::max(originX, 0); x < std::min(originX + columns, kBitmapWidth); ++x) {
            const int alpha = std::min(source[x - originX] * 255 / levels, 255);
            auto& pixel = reinterpret_cast<unsigned char&>(page[y * kBitmapWidth + x]);
            // Where values overlap, the darker one wins, as black drawn over white would.
            pixel = static_cast<unsigned char>(std::min(static_cast<int>(pixel), 255 - alpha));
        }
    }

    QList<int> inkPerRow(kBitmapHeight, 0);
    for (int y = 0; y < kBitmapHeight; ++y) {
        const auto* line = reinterpret_cast<const unsigned char*>(page.constData()) + y * kBitmapWidth;
        // A pixel counts as ink when it is darker than 128, that is, when its alpha was above 127.
        inkPerRow[y]
            = static_cast<int>(std::count_if(line, line + kBitmapWidth, [](unsigned char v) { return v < 128; }));
    }
    return classFromInkRows(inkPerRow);
}

} // namespace Classifier
