#pragma once
// TEMPORARY stand-in until the classifier lands on main.
#include "core/FontClass.h"
#include "core/SFNTReader.h"
namespace Classifier {
FontClass classify(FT_Face face, const QString& family, quint32 symbolicTraits, const SFNTReader::OS2Info& os2,
                   qint64 glyphCount, quint64 scriptMask);
}
