#pragma once

#include <QWidget>

// The hairline under a family pane's header or filter bar, across the pane.
class PaneDivider final : public QWidget {
public:
    explicit PaneDivider(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
