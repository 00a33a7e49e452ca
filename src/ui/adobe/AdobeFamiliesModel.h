#pragma once

#include "adobe/AdobeFontFamily.h"
#include "ui/panes/FamilyListModel.h"

#include <QList>
#include <QStringList>

// The Adobe families the pane shows, one row each, in the pane's order. A row is identified by its
// family's name (canonical form), which is also what keyboard following scrolls to.
//
// A new list with the same names in the same order only refreshes the rows (the views keep their scroll
// position, their widgets and which rows are open); any other list resets the model.
class AdobeFamiliesModel : public FamilyListModel<AdobeFontFamily> {
    Q_OBJECT
public:
    explicit AdobeFamiliesModel(QObject* parent = nullptr);

    void setFamilies(const QList<AdobeFontFamily>& families);
    // Tells the views that what the rows draw from changed (library faces, shadowing) without a new list.
    void refreshRows();
    const QStringList& keys() const { return m_keys; }

protected:
    QString rowKey(int row) const override { return m_keys.at(row); }

private:
    QStringList m_keys;
};
