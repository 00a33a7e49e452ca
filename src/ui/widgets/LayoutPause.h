#pragma once

#include <QList>
#include <QPointer>

class QLayout;
class QWidget;

// Holds back the layouts around a widget while it is refilled in place. Showing a hidden widget lays out
// every layout above it at once (Qt activates them before the widget shows), so a refill that shows and
// hides dozens of rows would lay a whole column out dozens of times. While a pause lasts, the layouts of
// the widget, of what it holds and of everything above it do nothing; when it ends, each of them is asked
// to lay out once, when control returns to the event loop, before anything is painted. Layouts more than
// `depth` widgets down are left running: they hold few items and are cheap to lay out.
class LayoutPause {
public:
    static constexpr int kDefaultDepth = 4;

    explicit LayoutPause(QWidget* widget, int depth = kDefaultDepth);
    ~LayoutPause();
    LayoutPause(const LayoutPause&) = delete;
    LayoutPause& operator=(const LayoutPause&) = delete;

private:
    void pause(QLayout* layout);

    QList<QPointer<QLayout>> m_paused;
};
