#pragma once

#include "adobe/AdobeFontFamily.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The Adobe families the pane shows, one row each, in the pane's order. A row is identified by its
// family's name (canonical form), which is also what keyboard following scrolls to.
//
// A new list with the same names in the same order only refreshes the rows (the views keep their scroll
// position, their widgets and which rows are open); any other list resets the model.
class AdobeFamiliesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the family name in canonical form
    };

    explicit AdobeFamiliesModel(QObject* parent = nullptr);

    void setFamilies(const QList<AdobeFontFamily>& families);
    // Tells the views that what the rows draw from changed (library faces, shadowing) without a new list.
    void refreshRows();
    const QList<AdobeFontFamily>& families() const { return m_families; }
    const AdobeFontFamily& family(int row) const { return m_families.at(row); }
    const QStringList& keys() const { return m_keys; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<AdobeFontFamily> m_families;
    QStringList m_keys;
};
