#pragma once

#include "core/FontClass.h"
#include "core/SFNTReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <ft2build.h>
#include FT_FREETYPE_H

// Gives a face its class by a fixed chain of rules: monospacing, coverage, keywords of the family
// name, the small Latin-only rule, the stylistic class of the traits, and last the shape of the
// rendered capital I. Keeps no shared mutable state: the indexer calls it from many threads at once,
// each with its own FreeType face.
namespace Classifier {

// `face` is only used by the last rule (it may be null, which measures as unknown).
FontClass classify(FT_Face face, const QString& family, quint32 symbolicTraits, const SFNTReader::OS2Info& os2,
    qint64 glyphCount, quint64 scriptMask);

// Renders "I" at 96 px into a 96 × 128 grey bitmap and compares the ink of the rows next to its ends
// with the ink of its middle row: serif, slab, sans or unknown. The face's active size is restored
// afterwards; its glyph slot is reused.
FontClass measuredClass(FT_Face face);

// The measurement's decision from the ink pixels counted in each bitmap row, first row in memory first.
FontClass classFromInkRows(const QList<int>& inkPerRow);

// True when the lower-cased name contains one of the words (plain, case-sensitive substring search).
bool matches(const QString& lowerName, const QStringList& words);

} // namespace Classifier
