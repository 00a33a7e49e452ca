#pragma once

#include <QByteArrayView>
#include <QList>

#include <optional>

// The stored form of a glyph-shape fingerprint (similarity/Fingerprint draws them): the raw floats, 4 bytes
// each in host byte order, with no header and no count. Vectors depend on the rasteriser's anti-aliasing,
// so only vectors of one engine are ever compared: kEngine names it, and the index store keeps the
// vectors of one engine only.
namespace FingerprintVector {

inline constexpr auto kEngine = "freetype-1";

// The floats of a stored fingerprint; nothing when the byte count is not a multiple of 4. The length is
// not checked against the fingerprint's: a vector of another length reads back with its own length.
std::optional<QList<float>> decode(QByteArrayView bytes);

} // namespace FingerprintVector
