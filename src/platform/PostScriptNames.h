#pragma once

#include "platform/FaceLocation.h"

#include <QList>
#include <QString>

#include <utility>

// The PostScript names of a font file's faces, read from its table directories and 'name' tables alone:
// no face is opened, so a collection of large faces (CJK, whose every opening parses tens of thousands of
// glyphs) is named in a few reads. Only the names FreeType would give the same way are listed: a member
// with variations (its names are its instances'), or without a Windows English name that is a plain
// PostScript name, is left out, and its faces are for a full reading to find. Bounded, however the file
// is damaged; safe from any thread.
namespace PostScriptNames {

QList<std::pair<QString, FaceLocation>> ofFile(const QString& path);

} // namespace PostScriptNames
