#pragma once
// TEMPORARY stand-in until the coverage table lands on main.
#include <QtGlobal>
#include <ft2build.h>
#include FT_FREETYPE_H
namespace ScriptCoverage {
quint64 mask(FT_Face face);
}
