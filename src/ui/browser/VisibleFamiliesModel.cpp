#include "ui/browser/VisibleFamiliesModel.h"

#include "platform/Text.h"

VisibleFamiliesModel::VisibleFamiliesModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

bool VisibleFamiliesModel::setFamilies(const QList<FontFamily>& families)
{
    // The state hands out its cached list; the same list again means nothing changed.
    if (families.isSharedWith(m_families) || (families.isEmpty() && m_families.isEmpty()))
        return false;
    QStringList keys;
    keys.reserve(families.size());
    for (const FontFamily& family : families)
        keys.append(Text::nfc(family.name));
    if (keys == m_keys) {
        m_families = families;
        if (!m_families.isEmpty())
            emit dataChanged(index(0), index(static_cast<int>(m_families.size()) - 1));
        return true;
    }
    beginResetModel();
    m_families = families;
    m_keys = std::move(keys);
    endResetModel();
    return true;
}

int VisibleFamiliesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_families.size());
}

QVariant VisibleFamiliesModel::data(const QModelIndex& index, int role) const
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

QHash<int, QByteArray> VisibleFamiliesModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    return names;
}
