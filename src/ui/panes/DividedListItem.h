#pragma once

#include <QWidget>

// One item of a family list: the row, with the list's divider under it, inset on its leading edge (a
// divider follows the last row too). The row fills the item but for the divider's line.
class DividedListItem final : public QWidget {
public:
    static constexpr int kDividerInset = 20;

    // Takes the row as its child.
    DividedListItem(QWidget* row, const QString& objectName, QWidget* parent);

    QWidget* row() const { return m_row; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_row;
};
