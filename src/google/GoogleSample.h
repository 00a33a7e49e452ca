#pragma once

#include "google/GoogleFontFamily.h"

#include <QString>

// The text a Google family's preview font draws, the same for the card, the waterfall, the comparison and
// the family inspector. A preview font holds only the identification alphabet (and the family's own
// name), so a sample with any other character would fall back glyph by glyph; the family's name is drawn
// instead.
namespace GoogleSample {

// Spaces and tabs (the Unicode space separators and U+0009) removed from both ends; line breaks stay.
QString trimmed(const QString& text);
// Whether every user-perceived character of the text is one of the alphabet's, compared by canonical
// equivalence (an "e" followed by a combining acute accent is "é").
bool inAlphabet(const QString& text);
// The trimmed preview text in its composed form when it is not empty and lies in the alphabet; otherwise
// the family's shown name.
QString text(const QString& previewText, const GoogleFontFamily& family);

} // namespace GoogleSample
