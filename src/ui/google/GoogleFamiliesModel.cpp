#include "ui/google/GoogleFamiliesModel.h"

#include "platform/Text.h"

GoogleFamiliesModel::GoogleFamiliesModel(QObject* parent)
    : QAbstractListModel(parent)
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

int GoogleFamiliesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_families.size());
}

QVariant GoogleFamiliesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= m_families.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_families.at(index.row()).shownName();
    case KeyRole:
        return m_keys.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> GoogleFamiliesModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    return names;
}
