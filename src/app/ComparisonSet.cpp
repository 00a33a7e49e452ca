/*
 * Toggles a name in a comparison list of at most kLimit entries, matching entries by canonical
 * equivalence.
 */
#include "app/ComparisonSet.h"

#include "platform/Text.h"

namespace ComparisonSet {

bool toggle(QStringList& list, const QString& text)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (Text::canonicallyEqual(list.at(i), text)) {
            list.removeAt(i);
            return true;
        }
    }
    // The cap is checked only after the search, so removing still works on a full list.
    if (list.size() >= kLimit)
        return false;
    list.append(text);
    return true;
}

} // namespace ComparisonSet
