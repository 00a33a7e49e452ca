#pragma once

#include "render/OpenTypeFeatureCatalog.h"

#include <QList>

class FontFace;

// The layout features a face declares in its GSUB and GPOS tables, read by HarfBuzz from the face's own
// tables (so a collection member reads its own tables only), with the names the font gives its
// stylistic sets and character variants and the number of alternates each feature offers.
namespace OpenTypeFeatureReader {

// In the order the tables list them, GSUB first, each tag once.
QList<OpenTypeFeatureCatalog::Declared> read(const FontFace& face);

} // namespace OpenTypeFeatureReader
