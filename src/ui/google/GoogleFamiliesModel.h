#pragma once

#include "google/GoogleFontFamily.h"
#include "ui/panes/FamilyListModel.h"

#include <QList>
#include <QStringList>

// A Google family's row shows its shown name (its key is made from its family name).
inline QString familyRowName(const GoogleFontFamily& family)
{
    return family.shownName();
}

// The Google families the pane shows, in its order, one row each, identified by the family's name in
// composed form (what scrolling to a family and the keyboard focus use).
//
// The model never filters or sorts. A new list with the same names in the same order only refreshes the
// rows (the view keeps its scroll position and its widgets); any other list resets the model.
class GoogleFamiliesModel : public FamilyListModel<GoogleFontFamily> {
    Q_OBJECT
public:
    explicit GoogleFamiliesModel(QObject* parent = nullptr);

    // True when the names or their order changed (the model was reset).
    bool setFamilies(const QList<GoogleFontFamily>& families);
    const QStringList& keys() const { return m_keys; }

protected:
    QString rowKey(int row) const override { return m_keys.at(row); }

private:
    QStringList m_keys;
};
