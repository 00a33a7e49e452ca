#pragma once

#include <QWidget>

class AppState;
class DetailArea;
class QSplitter;

// The main window's content: the sidebar column, the detail column and the inspector column, side by
// side. The sidebar and inspector contents come with their own views; until then their columns are
// empty. The inspector column is shown or hidden as a whole; a new window starts with it shown.
class RootView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool showInspector READ showInspector WRITE setShowInspector NOTIFY showInspectorChanged)

public:
    static constexpr int kSidebarMinimumWidth = 200;
    static constexpr int kSidebarIdealWidth = 232;
    static constexpr int kSidebarMaximumWidth = 320;
    static constexpr int kInspectorMinimumWidth = 280;
    static constexpr int kInspectorIdealWidth = 320;
    static constexpr int kInspectorMaximumWidth = 420;

    explicit RootView(AppState& state, QWidget* parent = nullptr);

    DetailArea* detailArea() const { return m_detail; }
    QWidget* sidebarSlot() const { return m_sidebarSlot; }
    QWidget* inspectorSlot() const { return m_inspectorSlot; }
    QSplitter* splitter() const { return m_splitter; }
    // Places a view in its column.
    void setSidebar(QWidget* sidebar);
    void setInspector(QWidget* inspector);

    bool showInspector() const { return m_showInspector; }
    void setShowInspector(bool show);

signals:
    void showInspectorChanged(bool show);

private:
    QSplitter* m_splitter;
    QWidget* m_sidebarSlot;
    DetailArea* m_detail;
    QWidget* m_inspectorSlot;
    bool m_showInspector = true;
};
