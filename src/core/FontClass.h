#pragma once

#include <QString>

#include <optional>

// The classifier's verdict for a face, stored as its raw value (0 to 7) in the index and in JSON.
enum class FontClass : int {
    sans = 0,
    serif = 1,
    slab = 2,
    mono = 3,
    script = 4,
    display = 5,
    decorative = 6,
    unknown = 7,
};

namespace FontClasses {
inline constexpr FontClass all[] = { FontClass::sans, FontClass::serif, FontClass::slab, FontClass::mono,
    FontClass::script, FontClass::display, FontClass::decorative, FontClass::unknown };
// Nothing for a raw value outside 0 to 7.
std::optional<FontClass> fromRaw(qint64 raw);
inline int raw(FontClass fontClass)
{
    return static_cast<int>(fontClass);
}
QString label(FontClass fontClass);
} // namespace FontClasses

// The embedding permission read from the OS/2 fsType bits.
enum class EmbeddingRights { installable, restricted, previewAndPrint, editable, unknown };

namespace EmbeddingRightsInfo {
EmbeddingRights fromFsType(quint16 fsType);
QString label(EmbeddingRights rights);
} // namespace EmbeddingRightsInfo
