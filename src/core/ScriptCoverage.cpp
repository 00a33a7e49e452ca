// TEMPORARY stand-in until the coverage table lands on main.
#include "core/ScriptCoverage.h"
namespace ScriptCoverage {
quint64 mask(FT_Face face)
{
    for (char32_t c : U"ABCXYZabcxyz0123456789.,;:!?")
        if (c && FT_Get_Char_Index(face, c) == 0)
            return 0;
    return 1;
}
}  // namespace ScriptCoverage
