#pragma once

#include <QFrame>
#include <QPointer>

class QAbstractButton;

// A popover of the filter bar: a frameless popup window holding one view, placed under the button that
// opened it. A click anywhere outside closes it, as Escape does; a click on its own button closes it
// without opening it again. It reports its closing by `closed`.
class FilterPopover : public QFrame {
    Q_OBJECT

public:
    FilterPopover(QWidget* content, QAbstractButton* anchor);

    QWidget* content() const { return m_content; }
    // Shows it centred under the button, kept inside the button's screen.
    void popUp();

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_content;
    QPointer<QAbstractButton> m_anchor;
};
