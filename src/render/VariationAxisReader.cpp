/*
 * Reads the design axes of a variable face through FreeType's multiple-master interface into
 * RawAxis records, converting fixed-point limits to doubles and naming each axis from the face's
 * name table.
 */
#include "render/VariationAxisReader.h"

#include "platform/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

QList<VariationAxisReader::RawAxis> VariationAxisReader::read(const FontFace& face)
{
    QList<RawAxis> axes;
    FT_Face handle = face.handle();
    if (!handle || !FT_HAS_MULTIPLE_MASTERS(handle))
        return axes;
    FT_MM_Var* master = nullptr;
    if (FT_Get_MM_Var(handle, &master) != 0 || !master)
        return axes;
    axes.reserve(static_cast<qsizetype>(master->num_axis));
    for (FT_UInt i = 0; i < master->num_axis; ++i) {
        const FT_Var_Axis& axis = master->axis[i];
        RawAxis raw;
        raw.id = static_cast<quint32>(axis.tag);
        // FreeType gives limits in 16.16 fixed point, so 6553600 becomes 100.0.
        raw.min = axis.minimum / 65536.0;
        raw.max = axis.maximum / 65536.0;
        raw.def = axis.def / 65536.0;
        // The name table's record, in the face's own language choice; FreeType's own copy of the name
        // is not decoded and stays unused.
        if (axis.strid <= 0xFFFF) {
            // The range check above keeps the cast to quint16 from truncating the name identifier.
            if (std::optional<QString> name = face.name(static_cast<quint16>(axis.strid)); name && !name->isEmpty())
                raw.name = std::move(name);
        }
        axes.append(std::move(raw));
    }
    // Frees the record FT_Get_MM_Var allocated, once every axis has been copied out.
    FT_Done_MM_Var(FontFace::threadLibrary(), master);
    return axes;
}
