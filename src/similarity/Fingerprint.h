#pragma once

#include <QByteArrayView>
#include <QList>

#include <optional>

// The glyph-shape fingerprint of one face: 872 floats (six 12 × 12 glyph grids and eight proportions),
// normalised to unit length. Its stored form is the raw floats, 4 bytes each in host byte order, with
// no header and no count.
namespace Fingerprint {

// The floats of a stored fingerprint; nothing when the byte count is not a multiple of 4. The length is
// not checked against 872: a vector of another length reads back with its own length.
std::optional<QList<float>> decode(QByteArrayView bytes);

} // namespace Fingerprint
