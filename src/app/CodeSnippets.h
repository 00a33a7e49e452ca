#pragma once

#include "core/FontFamily.h"
#include "core/FontRecord.h"

#include <QString>

// The texts the family menu copies for use in code. Names come from font files, so each is written
// as a string literal of its target language: a quote, a backslash or a line break inside a name stays
// part of the name and cannot end the string early. Ordinary names come out unchanged.
namespace CodeSnippets {

// The six-line @font-face rule of one face, lines joined by "\n", no line feed at the end.
QString cssFontFace(const FontRecord& face);
// "font-family: "<name>", <generic>;" with the generic keyword of the representative face's class.
QString cssFamily(const FontFamily& family);
// The one-line SwiftUI font of a face at size 17.
QString swiftUIFont(const FontRecord& face);

// `"` and `\` backslashed, control characters as "\HH " (hex, then the space that ends the escape).
QString cssString(const QString& text);
// `"` and `\` backslashed, control characters as "\u{HH}".
QString swiftString(const QString& text);

} // namespace CodeSnippets
