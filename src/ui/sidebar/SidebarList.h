#pragma once

#include "app/SidebarSelection.h"

#include <QHash>
#include <QPointer>
#include <QTreeView>

class SidebarModel;

// The sidebar's list: section headers with their rows beneath, always expanded, one row selected at most.
// A right click opens the row's menu without selecting it.
//
// Rows with hover help (watched folders, smart collections) each get an invisible host widget laid over
// the row on the viewport, carrying the row's HoverAnchor, so those anchors sit in the widget tree with
// their row's geometry like the help of any other control. The hosts let every mouse event through to
// the list; the list tells them when the pointer enters and leaves their row.
class SidebarList : public QTreeView {
    Q_OBJECT

public:
    static constexpr auto kRowHelpHostName = "SidebarRowHelp";

    explicit SidebarList(QWidget* parent = nullptr);

    SidebarModel* sidebarModel() const;
    void setModel(QAbstractItemModel* model) override;

    // The host carrying a row's hover help; null for rows without help.
    QWidget* rowHelpHost(const SidebarSelection& selection) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void rebuildRowHelp();
    void placeRowHelp();
    void hoverRow(const QPoint& position);
    void leaveHoveredRow();

    QHash<SidebarSelection, QPointer<QWidget>> m_rowHelp;
    QPointer<QWidget> m_hovered;
};
