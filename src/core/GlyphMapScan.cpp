#include "core/GlyphMapScan.h"

#include "core/RecordFace.h"
#include "platform/FontFace.h"

#include <algorithm>

namespace {

bool listable(char32_t character)
{
    return character >= GlyphMapScan::kFirst && character <= GlyphMapScan::kLast
        && !(character >= 0xD800 && character <= 0xDFFF);
}

} // namespace

QList<char32_t> GlyphMapScan::listed(const QList<char32_t>& mapped)
{
    // FreeType walks a character map in ascending order; anything else is sorted first.
    QList<char32_t> sorted;
    const QList<char32_t>* source = &mapped;
    if (!std::is_sorted(mapped.begin(), mapped.end())) {
        sorted = mapped;
        std::sort(sorted.begin(), sorted.end());
        source = &sorted;
    }
    QList<char32_t> result;
    result.reserve(std::min<qsizetype>(kCap, source->size()));
    for (const char32_t character : *source) {
        if (character > kLast || result.size() == kCap)
            break;
        if (!listable(character) || (!result.isEmpty() && result.back() == character))
            continue;
        result.append(character);
    }
    return result;
}

GlyphMapScan::Result GlyphMapScan::scan(const FontRecord& record)
{
    const std::optional<FontFace> face = RecordFace::open(record);
    if (!face)
        return {};
    return { face->location(), listed(face->characterSet()) };
}

QString GlyphMapScan::codePoint(char32_t character)
{
    return QStringLiteral("U+%1").arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')).toUpper();
}
