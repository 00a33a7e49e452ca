#pragma once

#include "ui/browser/BrowserParts.h"
#include "ui/browser/FontRow.h"
#include "ui/browser/LibraryItemFeed.h"
#include "ui/browser/VisibleFamiliesModel.h"
#include "ui/panes/FamilyRowDelegate.h"

#include <QPoint>

#include <functional>

// The browser list's item widgets: the library's family rows, which also ask for the family menu. One feed
// pushes to the bound rows what follows the user's lists and choices, and carries out what their buttons
// ask.
class FontRowDelegate : public FamilyRowDelegate<FontRow, VisibleFamiliesModel, FontRow::Parts> {
public:
    FontRowDelegate(
        const BrowserParts& parts, const VisibleFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view);

    void bindItemWidget(QWidget* widget, const QModelIndex& index) override;
    void unbindItemWidget(QWidget* widget) override;
    int itemHeight(const QModelIndex& index, int width) const override;

    // Called with the family and the global position when a row or one of its faces asks for its menu.
    void setContextMenuHandler(std::function<void(const QString&, const QPoint&)> handler);

    const LibraryItemFeed& feed() const { return m_feed; }

protected:
    void rowCreated(FontRow* row) override;

private:
    std::function<void(const QString&, const QPoint&)> m_menuHandler;
    LibraryItemFeed m_feed;
};
