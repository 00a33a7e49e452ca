// TEMPORARY stand-in until the classifier lands on main.
#include "core/Classifier.h"
namespace Classifier {
FontClass classify(FT_Face, const QString&, quint32 symbolicTraits, const SFNTReader::OS2Info& os2, qint64, quint64 mask)
{
    if ((symbolicTraits & 0x400) || os2.isPanoseMonospaced)
        return FontClass::mono;
    return mask == 0 ? FontClass::decorative : FontClass::unknown;
}
}  // namespace Classifier
