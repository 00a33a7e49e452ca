#pragma once

#include "core/FontFamily.h"
#include "ui/panes/FamilyListModel.h"

#include <QList>

// The families the browser shows, in the order the application state gives them, one row each. A row
// is identified by its family's name (canonical form), which is also what scrolling to a family uses.
//
// The model never filters or sorts: it holds the list the state computed. A new list with the same names
// in the same order only refreshes the rows (the views keep their scroll position and their widgets);
// any other list resets the model.
class VisibleFamiliesModel : public FamilyListModel<FontFamily> {
    Q_OBJECT
public:
    explicit VisibleFamiliesModel(QObject* parent = nullptr);

    // True when the model changed in any way.
    bool setFamilies(const QList<FontFamily>& families);
};
