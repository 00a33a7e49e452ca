#pragma once

#include "google/GoogleFontFamily.h"
#include "ui/panes/FamilyListModel.h"

#include <QList>

// A Google family's row shows its shown name; its key is made from its family name.
inline QString familyRowName(const GoogleFontFamily& family)
{
    return family.shownName();
}

inline QString familyKeyName(const GoogleFontFamily& family)
{
    return family.family;
}

// The Google families the pane shows, in its order, one row each, identified by the family's name in
// composed form (what scrolling to a family and the keyboard focus use).
//
// The model never filters or sorts. A new list with the same names in the same order only refreshes the
// rows, and only when a family changed.
class GoogleFamiliesModel : public KeyedFamilyListModel<GoogleFontFamily> {
    Q_OBJECT
public:
    explicit GoogleFamiliesModel(QObject* parent = nullptr)
        : KeyedFamilyListModel(parent)
    {
    }

    // True when the names or their order changed (the model was reset).
    bool setFamilies(const QList<GoogleFontFamily>& families)
    {
        return replaceFamilies(families, Refresh::whenChanged);
    }
};
