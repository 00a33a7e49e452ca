/*
 * Opens font bytes with FreeType once, to check that they hold an sfnt font with glyphs and to
 * read its family and style names, then closes the face. A MemoryFont keeps only the bytes and the
 * names, shared by all its copies.
 */
#include "render/MemoryFont.h"

#include "platform/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

std::optional<MemoryFont> MemoryFont::open(const QByteArray& bytes)
{
    FT_Library library = FontFace::threadLibrary();
    if (!library || bytes.isEmpty())
        return std::nullopt;
    FT_Face face = nullptr;
    // Face index 0: from a collection only the first face is checked and named.
    if (FT_New_Memory_Face(
            library, reinterpret_cast<const FT_Byte*>(bytes.constData()), static_cast<FT_Long>(bytes.size()), 0, &face)
        != 0)
        return std::nullopt;
    const bool usable = FT_IS_SFNT(face) && face->num_glyphs > 0;
    auto data = std::make_shared<Data>();
    if (usable) {
        data->bytes = bytes;
        data->familyName = face->family_name ? QString::fromUtf8(face->family_name) : QString();
        data->styleName = face->style_name ? QString::fromUtf8(face->style_name) : QString();
    }
    // The face is closed on both paths, and nothing of it outlives this call.
    FT_Done_Face(face);
    if (!usable)
        return std::nullopt;
    MemoryFont font;
    font.d = std::move(data);
    return font;
}

const QByteArray& MemoryFont::bytes() const
{
    // A null font returns a reference to a static empty array, which stays valid after the call.
    static const QByteArray empty;
    return d ? d->bytes : empty;
}

QString MemoryFont::familyName() const
{
    return d ? d->familyName : QString();
}

QString MemoryFont::styleName() const
{
    return d ? d->styleName : QString();
}
