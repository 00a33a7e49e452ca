#pragma once

#include "core/FontRecord.h"
#include "platform/FaceLocation.h"
#include "platform/FontFace.h"

#include <optional>

// The very face a record stands for, for the views that read it from its file (glyph map, variable axes,
// OpenType features). A record with a file names its face inside that file: when the file holds no face
// of that name, there is no face, and no other font registered under the name stands in for it. A record
// without a file is the face the font enumeration listed under its PostScript name.
//
// Reading a file's faces may touch the disk: call these off the main thread.
namespace RecordFace {

std::optional<FaceLocation> locate(const FontRecord& record);
std::optional<FontFace> open(const FontRecord& record);

// What the views say of a record whose file no longer gives its face (truncated in place, damaged, gone)
// where they would draw or list it: "Le fichier « Name.otf » ne se lit plus."
QString noLongerReadsText(const FontRecord& record);

} // namespace RecordFace
