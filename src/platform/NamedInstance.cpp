/*
 * Reads a variable face's named-instance coordinates from FreeType, repairs values that came back
 * as unsigned numbers, and applies them. variationsOf wraps FT_Get_MM_Var in an owning pointer.
 * designCoordinates fits each stored coordinate onto its axis. correction compares those with
 * FreeType's own values and returns them only when some differ. select sets the named instance,
 * then overrides its coordinates when there is a correction.
 */
#include "platform/NamedInstance.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <cstdint>
#include <memory>

namespace NamedInstance {

void VariationsRelease::operator()(FT_MM_Var* variations) const
{
    if (variations)
        FT_Done_MM_Var(library, variations);
}

Variations variationsOf(FT_Face face)
{
    FT_MM_Var* mm = nullptr;
    if (!face || !FT_HAS_MULTIPLE_MASTERS(face) || FT_Get_MM_Var(face, &mm) != 0)
        mm = nullptr;
    // The library comes from the face's glyph slot because faces may belong to separate FreeType
    // libraries; a null face gives a null pointer and a null library.
    return Variations(mm, VariationsRelease { face && face->glyph ? face->glyph->library : nullptr });
}

namespace {

FT_Fixed coordinateOnAxis(FT_Fixed stored, const FT_Var_Axis& axis)
{
    // A value already inside the axis is kept as it is, so correct readings pass unchanged.
    if (stored >= axis.minimum && stored <= axis.maximum)
        return stored;
    // The fvar table holds a signed 32-bit number: a value that came back unsigned is its low 32 bits.
    const auto asSigned = static_cast<FT_Fixed>(static_cast<std::int32_t>(static_cast<std::uint32_t>(stored)));
    // Example: −12.0 stored as 0xFFF40000 becomes −786432, which is −12.0 in 16.16 and lies inside
    // a −15..0 axis; a signed value still outside the axis is clamped to the nearer end.
    return std::clamp(asSigned, axis.minimum, axis.maximum);
}

} // namespace

std::vector<FT_Fixed> designCoordinates(const FT_MM_Var& variations, unsigned instance)
{
    // Instance numbers are 1-based: 0 and any number past num_namedstyles give an empty result.
    if (instance == 0 || instance > variations.num_namedstyles || !variations.namedstyle)
        return {};
    const FT_Var_Named_Style& style = variations.namedstyle[instance - 1];
    std::vector<FT_Fixed> coordinates(variations.num_axis);
    for (FT_UInt i = 0; i < variations.num_axis; ++i)
        coordinates[i] = coordinateOnAxis(style.coords[i], variations.axis[i]);
    return coordinates;
}

std::vector<FT_Fixed> correction(FT_Face face, unsigned instance)
{
    const Variations variations = variationsOf(face);
    if (!variations)
        return {};
    std::vector<FT_Fixed> coordinates = designCoordinates(*variations, instance);
    // When the result equals FreeType's own coordinates, nothing needed repair and the result is
    // empty; a non-empty result also guarantees instance − 1 is a valid index.
    if (coordinates.empty()
        || std::equal(coordinates.begin(), coordinates.end(), variations->namedstyle[instance - 1].coords))
        return {};
    return coordinates;
}

bool select(FT_Face face, unsigned instance)
{
    // FreeType's instance is set first, for 0 as well; the correction only overrides its
    // coordinates afterwards.
    if (FT_Set_Named_Instance(face, instance) != 0)
        return false;
    if (std::vector<FT_Fixed> coordinates = correction(face, instance); !coordinates.empty())
        return FT_Set_Var_Design_Coordinates(face, FT_UInt(coordinates.size()), coordinates.data()) == 0;
    return true;
}

} // namespace NamedInstance
