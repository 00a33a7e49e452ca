#include "app/AppState.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

constexpr int kComparisonLimit = 4;

} // namespace

bool AppState::toggle(QStringList& list, const QString& text)
{
    // Canonically equivalent names are one entry; letter case still counts.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (Text::canonicallyEqual(list.at(i), text)) {
            list.removeAt(i);
            return true;
        }
    }
    if (list.size() >= kComparisonLimit)
        return false;
    list.append(text);
    return true;
}
