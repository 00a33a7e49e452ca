/*
 * Holds the pane's Google families, with their composed names as row keys. setFamilies resets the
 * model only when those keys or their order change; otherwise it only signals changed data, and
 * only if a family differs.
 */
#include "ui/google/GoogleFamiliesModel.h"

#include "platform/Text.h"

GoogleFamiliesModel::GoogleFamiliesModel(QObject* parent)
    : FamilyListModel(parent)
{
}

bool GoogleFamiliesModel::setFamilies(const QList<GoogleFontFamily>& families)
{
    QStringList keys;
    keys.reserve(families.size());
    for (const GoogleFontFamily& family : families)
        keys.append(Text::nfc(family.family));
    if (keys == m_keys) {
        if (families != m_families) {
            m_families = families;
            emit dataChanged(index(0), index(static_cast<int>(m_families.size()) - 1));
        }
        return false;
    }
    beginResetModel();
    m_families = families;
    m_keys = std::move(keys);
    endResetModel();
    return true;
}
