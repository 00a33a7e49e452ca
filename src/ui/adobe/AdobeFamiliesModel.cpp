#include "ui/adobe/AdobeFamiliesModel.h"

#include "platform/Text.h"

AdobeFamiliesModel::AdobeFamiliesModel(QObject* parent)
    : QAbstractListModel(parent)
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

int AdobeFamiliesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_families.size());
}

QVariant AdobeFamiliesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= m_families.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_families.at(index.row()).name;
    case KeyRole:
        return m_keys.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> AdobeFamiliesModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    return names;
}
