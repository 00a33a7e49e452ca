#pragma once

#include "adobe/AdobeFontFamily.h"
#include "ui/panes/FamilyListModel.h"

#include <QList>

// The Adobe families the pane shows, one row each, in the pane's order. A row is identified by its
// family's name (canonical form), which is also what keyboard following scrolls to.
//
// A new list with the same names in the same order refreshes the rows even when no family changed: they
// also draw from the library's faces and the shadowing.
class AdobeFamiliesModel : public KeyedFamilyListModel<AdobeFontFamily> {
    Q_OBJECT
public:
    explicit AdobeFamiliesModel(QObject* parent = nullptr)
        : KeyedFamilyListModel(parent)
    {
    }

    void setFamilies(const QList<AdobeFontFamily>& families) { replaceFamilies(families, Refresh::always); }
};
