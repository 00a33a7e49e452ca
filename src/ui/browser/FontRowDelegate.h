#pragma once

#include "ui/browser/FontRow.h"
#include "ui/browser/VisibleFamiliesModel.h"
#include "ui/panes/FamilyRowDelegate.h"

#include <QPoint>

#include <functional>

// The browser list's item widgets: the library's family rows, which also ask for the family menu.
class FontRowDelegate : public FamilyRowDelegate<FontRow, VisibleFamiliesModel, AppState&> {
public:
    FontRowDelegate(
        AppState& state, const VisibleFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view);

    int itemHeight(const QModelIndex& index, int width) const override;

    // Called with the family and the global position when a row or one of its faces asks for its menu.
    void setContextMenuHandler(std::function<void(const QString&, const QPoint&)> handler);

protected:
    void rowCreated(FontRow* row) override;

private:
    std::function<void(const QString&, const QPoint&)> m_menuHandler;
};
