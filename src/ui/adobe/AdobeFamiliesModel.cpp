/*
 * Holds the Adobe families as list rows keyed by their names in canonical form. A new list with
 * the same keys in the same order keeps the rows and only signals that their data changed; any
 * other list resets the model.
 */
#include "ui/adobe/AdobeFamiliesModel.h"

#include "platform/Text.h"

AdobeFamiliesModel::AdobeFamiliesModel(QObject* parent)
    : FamilyListModel(parent)
{
}

void AdobeFamiliesModel::setFamilies(const QList<AdobeFontFamily>& families)
{
    QStringList keys;
    keys.reserve(families.size());
    for (const AdobeFontFamily& family : families)
        keys.append(Text::nfc(family.name));
    if (keys == m_keys) {
        m_families = families;
        refreshRows();
        return;
    }
    beginResetModel();
    m_families = families;
    m_keys = std::move(keys);
    endResetModel();
}

void AdobeFamiliesModel::refreshRows()
{
    if (!m_families.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(m_families.size()) - 1));
}
