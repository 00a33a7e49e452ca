/*
 * Builds the glyph map's list of characters from a face's character map. listed sorts the map when
 * needed and drops characters out of range, surrogates and repeats. It counts every character left
 * and keeps the first kCap of them. scan opens the record's face and pairs that listing with where
 * it was read.
 */
#include "core/GlyphMapScan.h"

#include "core/RecordFace.h"
#include "platform/FontFace.h"

#include <algorithm>
#include <optional>

namespace {

bool listable(char32_t character)
{
    // Code points 0xD800–0xDFFF are surrogates, not characters, and are never listed.
    return character >= GlyphMapScan::kFirst && character <= GlyphMapScan::kLast
        && !(character >= 0xD800 && character <= 0xDFFF);
}

} // namespace

GlyphMapScan::Listing GlyphMapScan::listed(const QList<char32_t>& mapped)
{
    // FreeType walks a character map in ascending order; anything else is sorted first.
    QList<char32_t> sorted;
    const QList<char32_t>* source = &mapped;
    // Sorting happens only on a copy, and only when the input is not already ascending.
    if (!std::is_sorted(mapped.begin(), mapped.end())) {
        sorted = mapped;
        std::sort(sorted.begin(), sorted.end());
        source = &sorted;
    }
    Listing result;
    result.characters.reserve(std::min<qsizetype>(kCap, source->size()));
    std::optional<char32_t> previous;
    for (const char32_t character : *source) {
        // Since the input is ascending, the first value above kLast ends the walk.
        if (character > kLast)
            break;
        // After sorting, repeats are adjacent, so comparing with the previous value drops them.
        // For example, [0x41, 0x41, 0x42] gives inRange 2.
        if (!listable(character) || previous == character)
            continue;
        previous = character;
        // Counted past the cap, so the header can say how many the list leaves out.
        ++result.inRange;
        if (result.characters.size() < kCap)
            result.characters.append(character);
    }
    return result;
}

GlyphMapScan::Result GlyphMapScan::scan(const FontRecord& record)
{
    const std::optional<FontFace> face = RecordFace::open(record);
    // A face that cannot be opened gives an empty listing and an invalid location.
    if (!face)
        return {};
    Result result;
    // Only the Listing part of the result is assigned here, leaving face to be set next.
    static_cast<Listing&>(result) = listed(face->characterSet());
    result.face = face->location();
    return result;
}

QString GlyphMapScan::codePoint(char32_t character)
{
    // A field width of 4 padded with zeros gives U+0041; longer code points keep all their digits.
    return QStringLiteral("U+%1").arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')).toUpper();
}
