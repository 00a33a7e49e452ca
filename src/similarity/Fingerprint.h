#pragma once

#include "platform/FaceLocation.h"

#include <QList>
#include <QString>

#include <optional>

// The glyph-shape fingerprint of one face: 872 floats (six 12 × 12 glyph grids and eight proportions),
// normalised to unit length. Its stored form and the name of the engine that draws it are
// core/FingerprintVector's.
//
// Each glyph is drawn unhinted by FreeType at 96 pixels per em, its exact outline box fitted into a
// 128 × 128 grey bitmap (origin bottom-left, top row first in memory), white on black.
namespace Fingerprint {

inline constexpr qsizetype kGridSide = 12;
inline constexpr qsizetype kGridCells = kGridSide * kGridSide;
inline constexpr qsizetype kMetricCount = 8;
// The characters whose grids make up the vector, in block order.
inline constexpr char16_t kGlyphs[] = u"aegnoR";
inline constexpr qsizetype kGlyphCount = 6;
inline constexpr qsizetype kLength = kGlyphCount * kGridCells + kMetricCount;

// The fingerprint of the face the process's resolver finds under that name.
std::optional<QList<float>> compute(const QString& postScriptName);
// The fingerprint of the face at that location, which must carry that PostScript name (compared without
// regard to case): a location that leads to another face gives nothing, so no face stands in for another.
// Nothing either when the face has no glyphs, its cap height is 1 point or less at 96 points, or fewer
// than four of the six characters can be drawn. Callable from any thread; each call opens its own face.
std::optional<QList<float>> compute(const QString& postScriptName, const FaceLocation& location);

// The vector divided by its Euclidean length (summed in single precision, in order); unchanged when that
// length is 0.0001 or less.
QList<float> l2Normalized(QList<float> vector);

} // namespace Fingerprint
