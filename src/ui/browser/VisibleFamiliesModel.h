#pragma once

#include "core/FontFamily.h"

#include <QAbstractListModel>
#include <QList>

// The families the browser shows, in the order the application state gives them, one row each. A row
// is identified by its family's name (canonical form), which is also what scrolling to a family uses.
//
// The model never filters or sorts: it holds the list the state computed. A new list with the same names
// in the same order only refreshes the rows (the views keep their scroll position and their widgets);
// any other list resets the model.
class VisibleFamiliesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the family name in canonical form
    };

    explicit VisibleFamiliesModel(QObject* parent = nullptr);

    // True when the model changed in any way.
    bool setFamilies(const QList<FontFamily>& families);
    const QList<FontFamily>& families() const { return m_families; }
    const FontFamily& family(int row) const { return m_families.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<FontFamily> m_families;
};
