#pragma once

#include "platform/Text.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The text of a family's row and, unless its model keys rows otherwise, the name its key is made from. A
// family type that names itself otherwise gives its own overload, declared before its model.
template <class Family> QString familyRowName(const Family& family)
{
    return family.name;
}

// The name a family's row key is made from: its row's text unless a family type keys its rows otherwise (an
// overload declared before its model).
template <class Family> QString familyKeyName(const Family& family)
{
    return familyRowName(family);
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

// A family list model that keeps its rows' keys, for a pane that compares them at each new list. A new
// list with the same keys in the same order only refreshes the rows (the views keep their scroll position,
// their widgets and which rows are open); any other list resets the model.
template <class Family> class KeyedFamilyListModel : public FamilyListModel<Family> {
public:
    // The rows' keys, in order.
    const QStringList& keys() const { return m_keys; }

    // Tells the views that what the rows draw from changed, without a new list.
    void refreshRows()
    {
        if (!this->m_families.isEmpty())
            emit this->dataChanged(this->index(0), this->index(static_cast<int>(this->m_families.size()) - 1));
    }

protected:
    // When a list with the same keys refreshes the rows: always (what they draw from lies beyond the
    // families too), or when a family changed.
    enum class Refresh { always, whenChanged };

    using FamilyListModel<Family>::FamilyListModel;

    // True when the model was reset.
    bool replaceFamilies(const QList<Family>& families, Refresh refresh)
    {
        QStringList keys;
        keys.reserve(families.size());
        for (const Family& family : families)
            keys.append(Text::nfc(familyKeyName(family)));
        if (keys == m_keys) {
            if (refresh == Refresh::always || families != this->m_families) {
                this->m_families = families;
                refreshRows();
            }
            return false;
        }
        this->beginResetModel();
        this->m_families = families;
        m_keys = std::move(keys);
        this->endResetModel();
        return true;
    }

    QString rowKey(int row) const override { return m_keys.at(row); }

private:
    QStringList m_keys;
};
