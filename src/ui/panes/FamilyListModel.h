#pragma once

#include "platform/Text.h"

#include <QAbstractListModel>
#include <QList>

// The text of a family's row and, unless its model keys rows otherwise, the name its key is made from. A
// family type that names itself otherwise gives its own overload, declared before its model.
template <class Family> QString familyRowName(const Family& family)
{
    return family.name;
}

// A pane's families as a list model, one row each, in the pane's order. A row is identified by its
// family's name in canonical form (KeyRole), which is also what scrolling to a family and keyboard
// following use. A pane's model decides when a new list only refreshes the rows.
template <class Family> class FamilyListModel : public QAbstractListModel {
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the family name in canonical form
    };

    const QList<Family>& families() const { return m_families; }
    const Family& family(int row) const { return m_families.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_families.size());
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.parent().isValid() || index.row() >= m_families.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return familyRowName(m_families.at(index.row()));
        case KeyRole:
            return rowKey(index.row());
        default:
            return {};
        }
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names = QAbstractListModel::roleNames();
        names.insert(KeyRole, "key");
        return names;
    }

protected:
    explicit FamilyListModel(QObject* parent)
        : QAbstractListModel(parent)
    {
    }

    // Computed when asked by default: a filter change would otherwise compute the keys of every row.
    virtual QString rowKey(int row) const { return Text::nfc(familyRowName(m_families.at(row))); }

    QList<Family> m_families;
};
