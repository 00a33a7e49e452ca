#pragma once

#include <memory>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_MM_Var_ FT_MM_Var;
typedef signed long FT_Fixed;

// The location of a variable font's named instance, as the font's fvar table gives it.
//
// Debian 12's FreeType (2.12) reads the instance coordinates as unsigned 16.16 numbers: slnt −12 comes
// back as 65524, and a face opened at the instance (face index | n << 16) or set to it with
// FT_Set_Named_Instance is clamped to the axis end, so an italic instance draws upright. The coordinates
// here are read as signed numbers where the unsigned reading falls outside the axis and the signed one
// inside, and setting an instance sets them explicitly.
namespace NamedInstance {

// The face's variations (FT_Get_MM_Var), released with the face's own FreeType library (the renderer's
// faces have libraries of their own); null for a face without variations.
struct VariationsRelease {
    FT_Library library = nullptr;
    void operator()(FT_MM_Var* variations) const;
};
using Variations = std::unique_ptr<FT_MM_Var, VariationsRelease>;
Variations variationsOf(FT_Face face);

// The design coordinates (16.16) of instance n (1-based, as in a face index) of the face's variations,
// one per axis, each inside its axis; empty when the face has no such instance.
std::vector<FT_Fixed> designCoordinates(const FT_MM_Var& variations, unsigned instance);

// The true coordinates of instance n when FreeType's own reading of them is wrong, to be set with
// FT_Set_Var_Design_Coordinates; empty when FreeType reads them right (or the face has no instance n).
// Setting them changes the name FT_Get_Postscript_Name gives the face: read it first.
std::vector<FT_Fixed> correction(FT_Face face, unsigned instance);

// Sets the face to instance n (0: the default outlines) at its true coordinates. False when FreeType
// refuses.
bool select(FT_Face face, unsigned instance);

} // namespace NamedInstance
