#include "app/AppState.h"

#include <algorithm>

namespace {

constexpr int kComparisonLimit = 4;

}  // namespace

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

bool AppState::isCompared(const QString& postScriptName) const
{
    return std::any_of(m_comparisonSet.cbegin(), m_comparisonSet.cend(),
        [&](const QString& name) { return Text::canonicallyEqual(name, postScriptName); });
}

void AppState::toggleComparison(QString postScriptName)
{
    if (toggle(m_comparisonSet, postScriptName))
        emit comparisonSetChanged();
}

void AppState::reveal(FontRecord face)
{
    revealOn(face.family, face.postScriptName);
}

void AppState::reveal(FontFamily family)
{
    revealOn(family.name, family.representative().postScriptName);
}

void AppState::revealOn(const QString& family, const QString& postScriptName)
{
    // A whole new filter set: observers hear of it even when the filters already were the defaults.
    m_filters = Filters();
    emit filtersChanged();
    setSidebarSelection(SidebarSelection::all());
    setSelectedFamily(family);
    setSelectedFace(postScriptName);
    setScrollTarget(family);
}
