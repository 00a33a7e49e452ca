#pragma once

#include "core/FontRecord.h"
#include "platform/FaceLocation.h"

#include <QList>
#include <QString>

// The characters the glyph map lists for a face: those its own character map maps, from U+0020 to
// U+1FFFF without the surrogates, in code-point order, the first kCap of them. Control characters of
// that range (DEL, the C1 row) are listed like any other; nothing below U+0020 or above U+1FFFF is.
namespace GlyphMapScan {

inline constexpr char32_t kFirst = 0x20;
inline constexpr char32_t kLast = 0x1FFFF;
inline constexpr qsizetype kCap = 6000;

struct Listing {
    QList<char32_t> characters;
    // How many characters of the range the face maps, the cap aside: more than are listed when the list
    // stops at the cap.
    qsizetype inRange = 0;
    bool isCapped() const { return inRange > characters.size(); }
};

struct Result : Listing {
    FaceLocation face; // where the characters were read; invalid when the face could not be opened
};

// The listed characters among those a face maps (in any order, duplicates allowed).
Listing listed(const QList<char32_t>& mapped);
// Reads the record's own face (RecordFace): nothing is listed for a face that cannot be opened. Reads
// the file, so it runs off the main thread.
Result scan(const FontRecord& record);

// "U+" and the code point in upper-case hexadecimal, at least four digits: U+0041, U+1F600.
QString codePoint(char32_t character);

} // namespace GlyphMapScan
