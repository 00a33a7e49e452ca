#pragma once

#include "app/Browsing.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QToolButton;

// The toolbar's segmented control of the browser's view modes: one icon-only segment per mode, equal
// widths side by side, each with its own hover bubble (the mode's label and help text). Choosing a
// segment sets the mode the user chose; the checked segment follows that mode, not the effective one.
class ViewModePicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSegmentWidth = 32;
    static constexpr int kSymbolSize = 15;

    // The modes offered for a sidebar selection: none for the duplicates view, else all four in order.
    static QList<Browsing::ViewMode> modesFor(const SidebarSelection& selection);
    static QString symbol(Browsing::ViewMode mode);

    explicit ViewModePicker(Browsing& browsing, QWidget* parent = nullptr);

    // The segments, in mode order.
    QList<QToolButton*> segments() const { return m_segments; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void followViewMode();
    void drawSymbols();

    Browsing& m_browsing;
    QButtonGroup* m_group;
    QList<QToolButton*> m_segments;
};
