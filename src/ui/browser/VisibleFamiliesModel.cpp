#include "ui/browser/VisibleFamiliesModel.h"

#include "platform/Text.h"

#include <algorithm>

VisibleFamiliesModel::VisibleFamiliesModel(QObject* parent)
    : FamilyListModel(parent)
{
}

bool VisibleFamiliesModel::setFamilies(const QList<FontFamily>& families)
{
    // The state hands out its cached list; the same list again means nothing changed.
    if (families.isSharedWith(m_families) || (families.isEmpty() && m_families.isEmpty()))
        return false;
    // Names are compared as they are first: a canonical form is only computed for a pair that differs.
    const bool sameNames = families.size() == m_families.size()
        && std::equal(families.cbegin(), families.cend(), m_families.cbegin(),
            [](const FontFamily& a, const FontFamily& b) { return Text::canonicallyEqual(a.name, b.name); });
    if (sameNames) {
        m_families = families;
        if (!m_families.isEmpty())
            emit dataChanged(index(0), index(static_cast<int>(m_families.size()) - 1));
        return true;
    }
    beginResetModel();
    m_families = families;
    endResetModel();
    return true;
}
