#pragma once

#include "google/GoogleFontFamily.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The Google families the pane shows, in its order, one row each, identified by the family's name in
// composed form (what scrolling to a family and the keyboard focus use).
//
// The model never filters or sorts. A new list with the same names in the same order only refreshes the
// rows (the view keeps its scroll position and its widgets); any other list resets the model.
class GoogleFamiliesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the family name in composed form
    };

    explicit GoogleFamiliesModel(QObject* parent = nullptr);

    // True when the names or their order changed (the model was reset).
    bool setFamilies(const QList<GoogleFontFamily>& families);
    const QList<GoogleFontFamily>& families() const { return m_families; }
    const GoogleFontFamily& family(int row) const { return m_families.at(row); }
    const QStringList& keys() const { return m_keys; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<GoogleFontFamily> m_families;
    QStringList m_keys;
};
