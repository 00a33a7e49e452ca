#pragma once

#include "platform/FaceLocation.h"

#include <QString>

// Where the characters a face does not map are drawn from, as the platform's text drawing does it: the
// first font that maps them all in fontconfig's order for them (fontconfig's best match), else the first
// that maps the first of them, else the application font.
//
// Thread-safe: fontconfig is asked under its lock, and the answers are shared by every thread until
// fontconfig's configuration is rebuilt.
namespace CharacterFallback {

// The face for one cluster of characters (a character with its marks, an emoji sequence). Characters
// that draw nothing when a face lacks them (joiners, variation selectors) are not looked for. Invalid
// when not even the application font can be found.
FaceLocation faceFor(const QString& cluster);

// Joiners, variation selectors, direction marks and the like: a face without them shows nothing for them,
// so they never call for another face.
bool isDefaultIgnorable(char32_t character);

} // namespace CharacterFallback
